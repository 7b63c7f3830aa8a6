// SPDX-License-Identifier: MIT
// OptionValues: the dialog's table read for its value controls, the load handler's lists, and the
// controls' rules for the values they take.
#include "settings/option_values.h"

#include "platform/base/runtime_error.h"
#include "settings/options.h"
#include "settings/options_layout.h"

#include <stdexcept>

namespace {

/// QLineEdit's longest text.
constexpr int kTextBoxLimit = 32767;

} // namespace

// Works in two passes that can't be swapped: the table first gives each value control its kind and
// design state, then the loaded lists are added to entries the first pass made. A loaded name that
// is no list in the table makes at() throw here.
OptionValues::OptionValues()
{
    using namespace OptionLayout;
    for (const ControlSpec& spec : controls()) {
        const QString key = controlKey(spec.name, spec.index);
        const bool set = (spec.flags & Set) != 0;
        Value value;
        switch (spec.kind) {
        case Kind::TextBox:
            value.kind = Holds::Text;
            break;
        case Kind::Label:
            value.kind = Holds::Label;
            value.text = spec.caption.toString();
            break;
        case Kind::CheckBox:
            value.kind = Holds::Check;
            value.number = set ? 1 : 0;
            break;
        case Kind::OptionButton:
        case Kind::PushOption:
            value.kind = Holds::Option;
            value.selected = set;
            // The container's key stands for the button group, so buttons of both kinds in one
            // container exclude each other, as they do through the dialog's QButtonGroup.
            value.group = controlKey(spec.parent, spec.parentIndex);
            break;
        case Kind::DropDown:
            value.kind = Holds::List;
            // Items are parted by line breaks, so "A\nB\nC" has two breaks and counts 3. An empty
            // caption has to be told apart, or it would count as one item.
            value.count = spec.caption.isEmpty() ? 0 : int(spec.caption.count(u'\n')) + 1;
            value.number = -1;
            break;
        case Kind::ColorButton:
            value.kind = Holds::Colour;
            value.colour = spec.color;
            break;
        // Kinds that hold no value, such as frames and buttons, get no entry, so looking one up by
        // key fails in at().
        default:
            continue;
        }
        m_values.insert(key, value);
    }
    for (const OptionsLogic::LoadedList& loaded : OptionsLogic::loadedLists()) {
        Value& list = at(controlKey(loaded.name, loaded.index), Holds::List);
        // Added to the table's own items, not put in their place. A list with an empty caption
        // that is given 150 columns ends at 150 and takes indexes 0 to 149.
        list.count += int(loaded.items.size());
        list.number = 0;
    }
    at(QStringLiteral("Label10"), Holds::Label).text = OptionsLogic::loadedFixedDate();
}

OptionValues::Cell OptionValues::cell(QStringView name, int index)
{
    return {*this, OptionLayout::controlKey(name, index)};
}

// Looks up without inserting, unlike QHash's operator[], so a mistyped key can't create a value.
// The kind has to match too: asking for a check box under a list's key throws as well.
OptionValues::Value& OptionValues::at(const QString& key, Holds kind)
{
    const auto it = m_values.find(key);
    if (it == m_values.end() || it->kind != kind)
        throw std::logic_error("no option value " + key.toStdString() + " of that kind");
    return *it;
}

const OptionValues::Value& OptionValues::at(const QString& key, Holds kind) const
{
    return const_cast<OptionValues*>(this)->at(key, kind);
}

// --- Cell ----------------------------------------------------------------------------------------

QString OptionValues::Cell::text() const
{
    // Labels are tried first because they share text() with text boxes; a key of any other kind
    // falls through to at(), which throws.
    const auto it = m_values->m_values.constFind(m_key);
    if (it != m_values->m_values.constEnd() && it->kind == Holds::Label)
        return it->text;
    return m_values->at(m_key, Holds::Text).text;
}

void OptionValues::Cell::setText(const QString& text)
{
    const auto it = m_values->m_values.find(m_key);
    if (it != m_values->m_values.end() && it->kind == Holds::Label) {
        it->text = text;
        return;
    }
    m_values->at(m_key, Holds::Text).text = text.left(kTextBoxLimit);
}

int16_t OptionValues::Cell::Value() const
{
    return m_values->at(m_key, Holds::Check).number;
}

void OptionValues::Cell::setValue(int16_t value)
{
    // The key is checked before the range, and the range before the write, so a refused value
    // leaves the old one in place.
    OptionValues::Value& box = m_values->at(m_key, Holds::Check);
    if (value < 0 || value > 2)
        throw RuntimeError(ErrorCode::InvalidPropertyValue);
    box.number = value;
}

bool OptionValues::Cell::selected() const
{
    return m_values->at(m_key, Holds::Option).selected;
}

void OptionValues::Cell::setSelected(bool selected)
{
    OptionValues::Value& button = m_values->at(m_key, Holds::Option);
    if (selected) {
        // The loop clears the chosen button too, so it has to be set afterwards. Deselecting skips
        // the loop and can leave a container with nothing selected.
        for (OptionValues::Value& other : m_values->m_values) {
            if (other.kind == Holds::Option && other.group == button.group)
                other.selected = false;
        }
    }
    button.selected = selected;
}

int16_t OptionValues::Cell::ListIndex() const
{
    return m_values->at(m_key, Holds::List).number;
}

void OptionValues::Cell::setListIndex(int index)
{
    OptionValues::Value& list = m_values->at(m_key, Holds::List);
    // An empty list accepts only −1, which means no entry is selected.
    if (index < -1 || index >= list.count)
        throw RuntimeError(ErrorCode::InvalidPropertyValue);
    list.number = static_cast<int16_t>(index);
}

int16_t OptionValues::Cell::fieldValue() const
{
    const auto it = m_values->m_values.constFind(m_key);
    if (it != m_values->m_values.constEnd() && it->kind == Holds::Option)
        return it->selected ? -1 : 0;
    if (it != m_values->m_values.constEnd() && it->kind == Holds::List)
        return it->number;
    return Value();
}

// Any non-zero value selects an option button: writing 5 reads back as −1. The other kinds keep
// their range checks, so 3 written to a check box is refused, and a key of a kind without such a
// value throws.
void OptionValues::Cell::setFieldValue(int16_t value)
{
    const auto it = m_values->m_values.constFind(m_key);
    if (it != m_values->m_values.constEnd() && it->kind == Holds::Option)
        setSelected(value != 0);
    else if (it != m_values->m_values.constEnd() && it->kind == Holds::List)
        setListIndex(value);
    else
        setValue(value);
}

int32_t OptionValues::Cell::BackColor() const
{
    return m_values->at(m_key, Holds::Colour).colour;
}

void OptionValues::Cell::setBackColor(int32_t color)
{
    m_values->at(m_key, Holds::Colour).colour = color;
}
