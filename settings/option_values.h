// SPDX-License-Identifier: MIT
// The options dialog's values without the dialog: what each of its value controls holds after it
// was built from its table and loaded, and after every write since, with the refusals and the
// option-button groups of the controls themselves. The start applies the settings file to the
// display from these, and the dialog, built later, takes them over (frmOption::takeValues).
#pragma once

#include "platform/base/support_lib.h"

#include <QHash>
#include <QString>

#include <cstdint>

class OptionValues
{
public:
    /// One value control of the dialog, by its key ("Check3(4)"); what the bindings of the
    /// settings file and the ports read and write. Reading or writing through a key the dialog
    /// has no value control of is a programming error (std::logic_error).
    class Cell
    {
    public:
        Cell(OptionValues& values, QString key) : m_values(&values), m_key(std::move(key)) {}

        QString text() const;
        /// A text box keeps at most 32767 characters (QLineEdit's limit), a label any text.
        void setText(const QString& text);
        /// A check box: 0, 1 or 2; anything else is refused (RuntimeError 380).
        int16_t Value() const;
        void setValue(int16_t value);
        /// An option button: selecting one clears the others of its container.
        bool selected() const;
        void setSelected(bool selected);
        /// A list: −1 … count − 1; anything else is refused (RuntimeError 380).
        int16_t ListIndex() const;
        void setListIndex(int index);
        int32_t BackColor() const;
        void setBackColor(int32_t color);

        /// A check box's value, an option button's (−1 selected, 0 not) or a list's index, as the
        /// settings file keeps them; writing one is writing the control.
        int16_t fieldValue() const;
        void setFieldValue(int16_t value);

        const QString& key() const { return m_key; }

    private:
        OptionValues* m_values;
        QString m_key;
    };

    /// The design values: the dialog's table, then its load handler (the lists' items and first
    /// entries, today's date as the fixed date).
    OptionValues();

    Cell cell(const QString& key) { return {*this, key}; }
    Cell cell(QStringView name, int index = -1);

    // The controls by the dialog's own names, as the settings file's bindings walk them.
    Cell Text2(int i) { return cell(u"Text2", i); }
    Cell Check1() { return cell(u"Check1"); }
    Cell Command5(int i) { return cell(u"Command5", i); }
    Cell Combo2() { return cell(u"Combo2"); }
    Cell Check2() { return cell(u"Check2"); }
    Cell Option3(int i) { return cell(u"Option3", i); }
    Cell txtSelectPanel(int i) { return cell(u"txtSelectPanel", i); }
    Cell Command8(int i) { return cell(u"Command8", i); }
    Cell Check3(int i) { return cell(u"Check3", i); }
    Cell Combo4(int i) { return cell(u"Combo4", i); }
    Cell Command9(int i) { return cell(u"Command9", i); }
    Cell Combo3() { return cell(u"Combo3"); }
    Cell Check4() { return cell(u"Check4"); }
    Cell Combo6() { return cell(u"Combo6"); }
    Cell Combo5() { return cell(u"Combo5"); }
    Cell Check5() { return cell(u"Check5"); }
    Cell txtSelectSound(int i) { return cell(u"txtSelectSound", i); }
    Cell Option6(int i) { return cell(u"Option6", i); }
    Cell Option2(int i) { return cell(u"Option2", i); }
    Cell Combo1() { return cell(u"Combo1"); }
    Cell Option7(int i) { return cell(u"Option7", i); }
    Cell chkUseSeiriPrev() { return cell(u"chkUseSeiriPrev"); }
    Cell txtSeiriPlgDir() { return cell(u"txtSeiriPlgDir"); }
    Cell Option4(int i) { return cell(u"Option4", i); }
    Cell Label10() { return cell(u"Label10"); }

    /// The 17 custom colours of the colour picker.
    const CustomColors& customColors() const { return m_customColors; }
    void setCustomColors(const CustomColors& colors) { m_customColors = colors; }

private:
    enum class Holds : uint8_t
    {
        Text,
        Label,
        Check,
        Option,
        List,
        Colour
    };
    struct Value
    {
        Holds kind = Holds::Text;
        QString text;
        int16_t number = 0; ///< a check box's value, a list's index
        bool selected = false;
        int count = 0;   ///< a list's items
        QString group;   ///< an option button's container
        int32_t colour = 0;
    };

    Value& at(const QString& key, Holds kind);
    const Value& at(const QString& key, Holds kind) const;

    QHash<QString, Value> m_values;
    CustomColors m_customColors{};
};
