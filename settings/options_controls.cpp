// SPDX-License-Identifier: MIT
// The options dialog's control kinds. The long captions of the dialog wrap inside their boxes and
// a click anywhere in a box acts, so the boxes paint their own caption.
#include "settings/options_controls.h"
#include "platform/gui/ole_color.h"

#include "platform/base/runtime_error.h"
#include "platform/dialogs/pickers.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <qdrawutil.h>

#include <algorithm>
#include <utility>

namespace OptionControls {
namespace {

// Measures, shrinks and paints the captions of the check box, radio button and push option, and
// maps checked states to plain values. Painting and font fitting take the caption's place from
// captionRectFor and share kCaptionFlags, so a wrapped caption is measured by the rules it is
// drawn by. A check box with anchors leaves that path: captionPieceOffsets then places its pieces,
// for painting and for fitCaption alike. fitCaption reads the current text, font, size and list
// positions, so it has to run after these are set. Clearing an option goes through deselect,
// because Qt ignores a plain setChecked(false) on the selected button of an exclusive group.
constexpr int kCaptionFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

/// Where the caption goes: right of the indicator, the full height of the box.
QRect captionRectFor(const QWidget* widget, const QStyleOptionButton& option, QStyle::SubElement indicator,
                     QStyle::PixelMetric spacingMetric)
{
    const QStyle* style = widget->style();
    QRect textRect = option.rect;
    // QRect::right() is the last pixel inside the rect, hence the + 1. With an indicator 13 pixels
    // wide at 0, right() is 12, and a spacing of 6 puts the caption at 19. setLeft keeps the right
    // edge, so a box 100 wide leaves 81 for the text.
    textRect.setLeft(style->subElementRect(indicator, &option, widget).right() + 1 +
                     style->pixelMetric(spacingMetric, &option, widget));
    return textRect;
}

void drawIndicator(QStylePainter& painter, const QWidget* widget, const QStyleOptionButton& option,
                   QStyle::SubElement indicator, QStyle::PrimitiveElement primitive)
{
    // A copy, so that only the mark gets the small rect; the caller goes on using its option with
    // the full box for the caption.
    QStyleOptionButton mark = option;
    mark.rect = widget->style()->subElementRect(indicator, &option, widget);
    painter.drawPrimitive(primitive, mark);
}

void drawFocus(QStylePainter& painter, const QWidget* widget, const QRect& around)
{
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    // One pixel of air on both sides of the text. The intersection keeps the frame visible when
    // the caption fills the box or is larger than it.
    focus.rect = around.adjusted(-1, 0, 1, 0).intersected(widget->rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

/// The indicator at the left, vertically centred, and the caption wrapped in the rest of the box.
void paintIndicatorAndCaption(QWidget* widget, const QStyleOptionButton& option, QStyle::SubElement indicator,
                              QStyle::PrimitiveElement primitive, QStyle::PixelMetric spacingMetric)
{
    QStylePainter painter(widget);
    drawIndicator(painter, widget, option, indicator, primitive);
    const QRect textRect = captionRectFor(widget, option, indicator, spacingMetric);
    widget->style()->drawItemText(&painter, textRect, kCaptionFlags, option.palette,
                                  option.state & QStyle::State_Enabled, option.text, QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus)
        drawFocus(painter, widget, painter.fontMetrics().boundingRect(textRect, kCaptionFlags, option.text));
}

/// The pieces of a caption between its runs of spaces (ordinary or ideographic).
QStringList captionPieces(const QString& caption)
{
    // A run that mixes both kinds of space is one separator, and leading or trailing runs yield no
    // empty piece. The caption of Check3 3 in the layout table has two runs and so three pieces,
    // which calls for two anchors.
    static const QRegularExpression runOfSpaces(QStringLiteral("[ \\x{3000}]+"));
    return caption.split(runOfSpaces, Qt::SkipEmptyParts);
}

constexpr int kAnchorGap = 3;
// The floor for both fitting loops: at this size the caption is accepted even if it still does not
// fit.
constexpr int kSmallestPixelSize = 9;

/// Clears a selected option button without selecting another one, which an exclusive group does
/// not allow by itself.
void deselect(QAbstractButton* button)
{
    // Leaves the group's exclusivity untouched when there is nothing to clear.
    if (!button->isChecked())
        return;
    if (QButtonGroup* group = button->group(); group && group->exclusive()) {
        // Exclusivity is lifted only around the change. toggled() is emitted inside setChecked, so
        // its handlers run while the group is not exclusive.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else if (button->autoExclusive()) {
        // Radio buttons without a group are exclusive among the siblings of their parent by
        // default, and that blocks unticking in the same way.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    } else {
        button->setChecked(false);
    }
}

} // namespace

void shrinkFontToFit(QWidget* widget, const QRect& rect, int flags, const QString& text)
{
    QFont font = widget->font();
    int pixels = font.pixelSize();
    // pixelSize() is -1 for a font set in points, so the widget's font has to be set in pixels for
    // any shrinking to happen.
    if (pixels <= 0 || text.isEmpty())
        return;
    // Starts at the present size and only goes down, so a later call with a shorter text does not
    // enlarge the font again. From 12 the sizes 12, 11 and 10 are measured; if none fits, the loop
    // ends at 9, which is applied unmeasured.
    for (; pixels > kSmallestPixelSize; --pixels) {
        font.setPixelSize(pixels);
        const QRect needed = QFontMetrics(font).boundingRect(rect, flags, text);
        // The width counts too, since wrapping cannot break a single long word and such a word may
        // stick out sideways.
        if (needed.height() <= rect.height() && needed.width() <= rect.width())
            break;
    }
    font.setPixelSize(pixels);
    widget->setFont(font);
}

bool ownEnabled(const QWidget* widget)
{
    // Qt sets this attribute when setEnabled(false) is called on the widget itself; a widget that
    // is disabled only through its parent does not carry it.
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

// --- CheckBox ----------------------------------------------------------------------------------

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {}

CheckBox::~CheckBox() = default;

int16_t CheckBox::Value() const
{
    // Qt numbers the partial state 1 and the checked state 2, the reverse of the values here, so a
    // cast in place of this switch would swap them.
    switch (checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Checked:
        return 1;
    }
    return 0;
}

void CheckBox::setValue(int16_t value)
{
    switch (value) {
    case 0:
        setCheckState(Qt::Unchecked);
        setTristate(false);
        return;
    case 1:
        setCheckState(Qt::Checked);
        setTristate(false);
        return;
    case 2:
        // setCheckState turns tristate on by itself for the partial state, so no setTristate call
        // is needed here.
        setCheckState(Qt::PartiallyChecked);
        return;
    default:
        throw RuntimeError(ErrorCode::InvalidPropertyValue);
    }
}

void CheckBox::nextCheckState()
{
    // A click ticks a greyed box, as a plain two-state box of the system does.
    const bool tick = checkState() != Qt::Checked;
    // The new state has to be decided before this call: once tristate is off, a greyed box reads
    // as checked, and the click would untick it instead of ticking it.
    setTristate(false);
    setCheckState(tick ? Qt::Checked : Qt::Unchecked);
}

void CheckBox::setCaptionAnchors(QList<const QWidget*> anchors)
{
    // The lists are not owned. They are dereferenced at every paint, so they must outlive the box
    // or be replaced here before they go. Their order has to match the runs of spaces from left to
    // right.
    m_anchors = std::move(anchors);
    update();
}

QRect CheckBox::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return captionRectFor(this, option, QStyle::SE_CheckBoxIndicator, QStyle::PM_CheckBoxLabelSpacing);
}

QList<int> CheckBox::captionPieceOffsets() const
{
    int left = captionRect().left();
    const QStringList pieces = captionPieces(text());
    // Without exactly one list per run the answer is a single offset. Callers compare its length
    // with the number of pieces to notice this and wrap the caption instead.
    if (m_anchors.isEmpty() || pieces.size() != m_anchors.size() + 1)
        return {left};
    const QFontMetrics metrics(font());
    // The first piece ends where its list begins; where our style puts the caption further from
    // the box than the design did, it moves left as far as the box allows.
    const int firstList = m_anchors[0]->geometry().left() - geometry().left();
    // Positive when the first piece would run under its list. With left 19, a piece 100 wide and
    // the list at 110, the overrun is 9; if the indicator ends at 13, left becomes max(15, 10) =
    // 15.
    const int overrun = left + metrics.horizontalAdvance(pieces[0]) - firstList;
    if (overrun > 0) {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int boxRight = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this).right() + 1;
        left = std::max(boxRight + 2, left - overrun);
    }
    QList<int> offsets{left};
    int end = left + metrics.horizontalAdvance(pieces[0]);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        // geometry() is in the parent's coordinates, so subtracting the box's left gives box
        // coordinates. This holds only if the list and the box have the same parent.
        const int listRight = m_anchors[i - 1]->geometry().right() + 1 - geometry().left();
        // Whichever is further right wins: one space after the previous piece, or the gap after
        // the list. If the previous piece ends at 115, a space is 4 wide and the list ends at 165,
        // the next piece starts at 168.
        const int x = std::max(end + metrics.horizontalAdvance(QLatin1Char(' ')), listRight + kAnchorGap);
        offsets.append(x);
        end = x + metrics.horizontalAdvance(pieces[i]);
    }
    return offsets;
}

void CheckBox::fitCaption()
{
    if (m_anchors.isEmpty()) {
        shrinkFontToFit(this, captionRect(), kCaptionFlags, text());
        return;
    }
    // On one line around the lists: the last piece has to end inside the box.
    QFont f = font();
    for (int pixels = f.pixelSize(); pixels > kSmallestPixelSize; --pixels) {
        const QList<int> offsets = captionPieceOffsets();
        const QStringList pieces = captionPieces(text());
        // The length test comes first and also covers an empty caption, which has no pieces but
        // one offset, so constLast() is not asked of an empty list. On a mismatch the font stays
        // as it is.
        if (offsets.size() != pieces.size() ||
            offsets.constLast() + fontMetrics().horizontalAdvance(pieces.constLast()) <= width())
            break;
        f.setPixelSize(pixels - 1);
        // Applied in every round, because captionPieceOffsets and fontMetrics() measure with the
        // widget's own font.
        setFont(f);
    }
}

void CheckBox::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QStringList pieces = captionPieces(option.text);
    const QList<int> offsets = captionPieceOffsets();
    // Also sends a caption in one piece to the wrapping path, even where the counts agree.
    if (offsets.size() != pieces.size() || pieces.size() < 2) {
        paintIndicatorAndCaption(this, option, QStyle::SE_CheckBoxIndicator, QStyle::PE_IndicatorCheckBox,
                                 QStyle::PM_CheckBoxLabelSpacing);
        return;
    }
    QStylePainter painter(this);
    drawIndicator(painter, this, option, QStyle::SE_CheckBoxIndicator, QStyle::PE_IndicatorCheckBox);
    const QRect textRect = captionRect();
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Each piece may run to the right edge of the box, not just to the next list; the offsets
        // keep the pieces apart.
        const QRect piece(offsets[i], textRect.top(), width() - offsets[i], textRect.height());
        style()->drawItemText(&painter, piece, flags, option.palette, option.state & QStyle::State_Enabled, pieces[i],
                              QPalette::WindowText);
    }
    if (option.state & QStyle::State_HasFocus)
        drawFocus(painter, this, painter.fontMetrics().boundingRect(textRect, flags, pieces[0]));
}

bool CheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

// --- OptionButton ------------------------------------------------------------------------------

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {}

OptionButton::~OptionButton() = default;

void OptionButton::setValue(bool selected)
{
    // Selecting leaves the clearing of the other buttons to Qt's exclusivity; clearing needs
    // deselect to get past that same exclusivity.
    if (selected)
        setChecked(true);
    else
        deselect(this);
}

void OptionButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintIndicatorAndCaption(this, option, QStyle::SE_RadioButtonIndicator, QStyle::PE_IndicatorRadioButton,
                             QStyle::PM_RadioButtonLabelSpacing);
}

QRect OptionButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return captionRectFor(this, option, QStyle::SE_RadioButtonIndicator, QStyle::PM_RadioButtonLabelSpacing);
}

void OptionButton::fitCaption()
{
    shrinkFontToFit(this, captionRect(), kCaptionFlags, text());
}

bool OptionButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

// --- PushOption --------------------------------------------------------------------------------

PushOption::PushOption(QWidget* parent) : QPushButton(parent)
{
    // setChecked has no effect on a button that is not checkable, so setValue depends on this.
    setCheckable(true);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then press
    // the focused one.
    setAutoDefault(false);
}

PushOption::~PushOption() = default;

void PushOption::setValue(bool selected)
{
    // Push buttons are not auto-exclusive by default, so selecting one clears others only if the
    // owner has put them in an exclusive QButtonGroup or made them auto-exclusive.
    if (selected)
        setChecked(true);
    else
        deselect(this);
}

void PushOption::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The caption is kept aside first; the style gets an option without text and draws the bevel
    // only, and the wrapped text follows below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // A selected button keeps State_On after the mouse is released, so its caption stays shifted
    // together with the lowered bevel.
    if (option.state & (QStyle::State_On | QStyle::State_Sunken))
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    style()->drawItemText(&painter, textRect, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
    if (hasFocus())
        drawFocus(painter, this, textRect);
}

// --- DropDownList ------------------------------------------------------------------------------

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

DropDownList::~DropDownList() = default;

void DropDownList::setListIndex(int index)
{
    // -1 passes and clears the selection. With five items 0 to 4 are accepted and 5 throws before
    // the current index is touched.
    if (index < -1 || index >= count())
        throw RuntimeError(ErrorCode::InvalidPropertyValue);
    setCurrentIndex(index);
}

// --- ColorButton -------------------------------------------------------------------------------

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

ColorButton::~ColorButton() = default;

void ColorButton::setBackColor(int32_t color)
{
    // Stored as given, with red in the lowest byte: 0x00FFFF has blue 00, green FF and red FF,
    // which is yellow. No signal is emitted here.
    m_backColor = color;
    update();
}

void ColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, OleColor::toQColor(m_backColor));
    // Drawn after the fill, as it adds only the edges when no fill brush is passed; in the other
    // order the colour would cover them. isDown() makes the edges sunken during a press.
    qDrawWinButton(&painter, r, palette(), isDown());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace OptionControls
