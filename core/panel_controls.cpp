// SPDX-License-Identifier: MIT
// The operator panel's painted controls.
#include "core/panel_controls.h"

#include "controls/degit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <qdrawutil.h>

#include <QWheelEvent>
#include <algorithm>

namespace {

// Draws buttons, frames and scroll bars line by line with QPainter, and adapts a list and a
// picture surface by overriding Qt's event handlers. Button and frame setters store a value and
// call update(), so the change shows at the next paint event. The picture box works differently:
// drawings go into its image, which paintEvent only copies to the screen. In the list, wheel
// events go through step() to selectRow(), which relies on resizeEvent having made every row as
// tall as the view.
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(0, 0, 0);
const QColor kDisabledText(128, 128, 128);

} // namespace

// --- PanelButton ---------------------------------------------------------------------------------

PanelButton::PanelButton(QWidget* parent) : QPushButton(parent)
{
    // In a dialog, an auto-default button would answer Enter while it has the focus.
    setAutoDefault(false);
    // Tab can reach the button, but a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

PanelButton::~PanelButton() = default;

void PanelButton::setBackColor(int32_t color)
{
    m_backColor = color;
    update();
}

void PanelButton::setForeColor(int32_t color)
{
    m_foreColor = color;
    update();
}

// With no mask set, mask() is an empty region that contains no point, so the isEmpty() test is
// what keeps a plain rectangular button clickable.
bool PanelButton::hitButton(const QPoint& pos) const
{
    // A shaped key takes only the presses inside its shape.
    return rect().contains(pos) && (mask().isEmpty() || mask().contains(pos));
}

// The base class is not called, so nothing of the style's own look, such as its focus rectangle,
// appears unless it is drawn here.
void PanelButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, OleColor::toQColor(m_backColor));

    const bool down = isDown() || isChecked();
    // QRect::right() is the last pixel inside: a button 80 wide gives 79. Line ends are inclusive,
    // so these edges stay within the widget.
    const int right = r.right();
    const int bottom = r.bottom();
    if (down) {
        p.setPen(kShadow);
        p.drawLine(0, 0, right, 0);
        p.drawLine(0, 0, 0, bottom);
        p.setPen(kDarkShadow);
        p.drawLine(1, 1, right - 1, 1);
        p.drawLine(1, 1, 1, bottom - 1);
        // Drawn last so that the light edges own the bottom-left and top-right corners; in the
        // raised state the dark edges own them.
        p.setPen(kLight);
        p.drawLine(0, bottom, right, bottom);
        p.drawLine(right, 0, right, bottom);
    } else {
        p.setPen(kLight);
        p.drawLine(0, 0, right - 1, 0);
        p.drawLine(0, 0, 0, bottom - 1);
        p.setPen(kDarkShadow);
        p.drawLine(0, bottom, right, bottom);
        p.drawLine(right, 0, right, bottom);
        p.setPen(kShadow);
        p.drawLine(1, bottom - 1, right - 1, bottom - 1);
        p.drawLine(right - 1, 1, right - 1, bottom - 1);
    }

    // Keeps the caption off the two-pixel bevel: an 80 by 30 button leaves 76 by 26 for text.
    QRect textRect = r.adjusted(2, 2, -2, -2);
    if (down)
        textRect.translate(1, 1);
    p.setFont(font());
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    if (isEnabled()) {
        p.setPen(OleColor::toQColor(m_foreColor));
        p.drawText(textRect, flags, text());
    } else {
        // The engraved caption of a disabled button.
        p.setPen(kLight);
        // The light copy, one pixel down and right, must come before the grey one, which then
        // covers it except for a bright rim.
        p.drawText(textRect.translated(1, 1), flags, text());
        p.setPen(kDisabledText);
        p.drawText(textRect, flags, text());
    }
}

// --- PanelFrame ----------------------------------------------------------------------------------

PanelFrame::PanelFrame(QWidget* parent) : QWidget(parent)
{
    // Promises Qt that paintEvent covers every pixel, so nothing is erased beforehand; the full
    // fillRect there has to stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PanelFrame::~PanelFrame() = default;

void PanelFrame::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void PanelFrame::setBackColor(int32_t color)
{
    m_backColor = color;
    update();
}

void PanelFrame::setForeColor(int32_t color)
{
    m_foreColor = color;
    update();
}

void PanelFrame::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), OleColor::toQColor(m_backColor));
    p.setFont(font());
    const QFontMetrics metrics(font());
    // The border runs through the middle of the caption.
    const int top = metrics.height() / 2;
    const int right = width() - 1;
    const int bottom = height() - 1;
    p.setPen(kShadow);
    p.drawRect(QRect(QPoint(0, top), QPoint(right - 1, bottom - 1)));
    p.setPen(kLight);
    p.drawLine(1, top + 1, right - 2, top + 1);
    p.drawLine(1, top + 1, 1, bottom - 2);
    p.drawLine(0, bottom, right, bottom);
    p.drawLine(right, top, right, bottom);

    if (m_caption.isEmpty())
        return;
    // Two spare pixels remain on each side of the text: a caption 40 wide gets a box from x 8 to
    // 51. Filling it after the border is drawn cuts the gap the caption sits in.
    const QRect textRect(8, 0, metrics.horizontalAdvance(m_caption) + 4, metrics.height());
    p.fillRect(textRect, OleColor::toQColor(m_backColor));
    p.setPen(isEnabled() ? OleColor::toQColor(m_foreColor) : kDisabledText);
    p.drawText(textRect, Qt::AlignCenter, m_caption);
}

// Qt passes a double-click that a child ignores up to its parent, so childAt() is needed to tell
// it from one on the bare surface.
void PanelFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the frame's own surface: a double-click on a control inside it is that control's.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint()) != nullptr) {
        event->ignore();
        return;
    }
    // Accepted even with no handler set, so the event goes no further up; calling an empty
    // std::function would throw.
    event->accept();
    if (m_onDoubleClick)
        m_onDoubleClick();
}

// --- DigitList -----------------------------------------------------------------------------------

DigitList::DigitList(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setTextElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::StrongFocus);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    // Both groups get the same highlight, so the selected digit looks the same when another window
    // is active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(palette);
}

DigitList::~DigitList() = default;

// Reads the selection, not the current row, because a row can be current without being selected.
QString DigitList::selectedText() const
{
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

void DigitList::selectRow(int row)
{
    // Any row outside the list means no selection; the current row is reset too, so step() starts
    // afresh.
    if (row < 0 || row >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(row);
    scrollToItem(item(row), QAbstractItemView::PositionAtTop);
}

// With nothing selected, the first step only selects the item in view and ignores delta. Otherwise
// the row stops at the ends: row 9 of 10 plus 1 is bounded back to 9.
void DigitList::step(int delta)
{
    int row = currentRow();
    if (row < 0 || selectedItems().isEmpty()) {
        // Nothing selected yet: the item in view is where the step starts.
        const QModelIndex top = indexAt(QPoint(1, 1));
        row = top.isValid() ? top.row() : 0;
    } else {
        row += delta;
    }
    selectRow(qBound(0, row, count() - 1));
}

void DigitList::wheelEvent(QWheelEvent* event)
{
    // Only the sign counts: 120 and 240 both move one row up.
    const int notches = event->angleDelta().y();
    if (notches != 0)
        step(notches > 0 ? -1 : 1);
    event->accept();
}

void DigitList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // One item fills the view.
    const int rowHeight = viewport()->height();
    // Sizes the items in the list at this moment; those added later are covered by the next
    // resize.
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(viewport()->width(), rowHeight));
}

// --- PictureBox ----------------------------------------------------------------------------------

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

// Changing the colour also erases the drawing, since Cls() refills the whole image.
void PictureBox::setBackColor(int32_t color)
{
    m_backColor = color;
    Cls();
}

void PictureBox::Cls()
{
    // A zero-sized QImage would be null and could not be painted on, so each side is at least 1: a
    // box of 0 by 20 gets an image of 1 by 20.
    if (m_image.size() != size())
        m_image = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(OleColor::toQColor(m_backColor));
    update();
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_image.size() == size())
        return;
    // The drawing is kept where the box still covers it.
    QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(OleColor::toQColor(m_backColor));
    // Growing from 100 to 120 wide keeps the 100 columns and leaves 20 in the back colour;
    // shrinking to 80 loses the rightmost 20 for good. The inner scope ends the painter before the
    // image is handed over.
    if (!m_image.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
    }
    m_image = grown;
}

void PictureBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// --- ClassicScrollBar ------------------------------------------------------------------------------

ClassicScrollBar::ClassicScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

ClassicScrollBar::~ClassicScrollBar() = default;

void ClassicScrollBar::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QStyle* s = style();
    // Asks the style for each part's rectangle, so the painted parts lie where the style places
    // them for the mouse.
    const auto part = [&](QStyle::SubControl control) {
        return s->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    QPainter painter(this);
    const QPalette face(QColor::fromRgb(kFace));

    // The groove: a checker of white and grey, as the classic track is dithered.
    painter.fillRect(rect(), QColor::fromRgb(kGrooveDark));
    // The pattern brush leaves gaps through which the darker fill below shows, so that fill must
    // come first.
    painter.fillRect(rect(), QBrush(QColor::fromRgb(kGrooveLight), Qt::Dense4Pattern));

    const bool enabled = isEnabled();
    const QColor arrowColour = enabled ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
    // Each arrow points away from the bar's middle, whichever end (inverted or not) it sits at.
    const auto drawArrowButton = [&](QStyle::SubControl control) {
        const QRect r = part(control);
        // A style may have no arrow buttons and return an empty rectangle.
        if (r.isEmpty())
            return;
        const bool down = (option.activeSubControls & control) && (option.state & QStyle::State_Sunken);
        qDrawWinButton(&painter, r, face, down, nullptr);
        // A small solid triangle, moved one pixel while the button is down.
        const QPoint c = r.center() + (down ? QPoint(1, 1) : QPoint(0, 0));
        // A 16 by 16 button gives h = 4: the tip lies 2 pixels beyond the centre, the base 2
        // behind it and 4 to either side.
        const int h = std::max(2, std::min(r.width(), r.height()) / 4);
        QPolygon triangle;
        if (orientation() == Qt::Horizontal) {
            // Chosen by position, not by control: a button right of the bar's middle gets 1 and
            // points right, one left of it gets -1.
            const int d = r.center().x() > rect().center().x() ? 1 : -1;
            triangle << QPoint(c.x() + d * h / 2, c.y()) << QPoint(c.x() - d * h / 2, c.y() - h)
                     << QPoint(c.x() - d * h / 2, c.y() + h);
        } else {
            const int d = r.center().y() > rect().center().y() ? 1 : -1;
            triangle << QPoint(c.x(), c.y() + d * h / 2) << QPoint(c.x() - h, c.y() - d * h / 2)
                     << QPoint(c.x() + h, c.y() - d * h / 2);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(arrowColour);
        painter.drawPolygon(triangle);
    };
    drawArrowButton(QStyle::SC_ScrollBarSubLine);
    drawArrowButton(QStyle::SC_ScrollBarAddLine);

    // The thumb, raised, in the button face; none when the bar cannot move.
    const QRect thumb = part(QStyle::SC_ScrollBarSlider);
    // The brush fills the thumb's inside, hiding the groove already painted there.
    if (enabled && maximum() != minimum() && !thumb.isEmpty())
        qDrawWinButton(&painter, thumb, face, false, &face.button());
}
