// SPDX-License-Identifier: MIT
#include "editor/fare_cell_delegate.h"

#include <QLineEdit>
#include <QPainter>

FareCellDelegate::FareCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The reference points into the cache and holds only until the next call, which may clear or grow
// the hash. paint uses it up before asking again.
const QStaticText& FareCellDelegate::text(const QString& s, const QFont& font) const
{
    // The layouts belong to one font, so a different font empties the cache.
    if (font != m_font) {
        m_texts.clear();
        m_font = font;
    }
    auto it = m_texts.find(s);
    if (it == m_texts.end()) {
        // Fares are a few hundred distinct numbers; the cache stays small.
        if (m_texts.size() > 4096)
            m_texts.clear();
        QStaticText t(s);
        t.setTextFormat(Qt::PlainText);
        // Laying out with the cell's font here makes size() right for the placement in paint,
        // before anything is drawn.
        t.prepare(QTransform(), font);
        it = m_texts.insert(s, t);
    }
    return *it;
}

// The base class's paint is not called: icons or check boxes from a model would not appear. The
// order matters, as background, number and focus frame cover one another.
void FareCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    // The Active colours are used whatever the window's state, so the selection looks the same
    // when another window has the focus. Selection hides the model's background.
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
    else if (background.isValid())
        painter->fillRect(option.rect, background.value<QBrush>());
    const QString s = index.data(Qt::DisplayRole).toString();
    if (!s.isEmpty()) {
        QColor pen = option.palette.color(QPalette::Text);
        if (selected)
            pen = option.palette.color(QPalette::Active, QPalette::HighlightedText);
        else if (const QVariant fg = index.data(Qt::ForegroundRole); fg.isValid())
            pen = fg.value<QBrush>().color();
        painter->setPen(pen);
        painter->setFont(option.font);
        const QStaticText& t = text(s, option.font);
        const QSizeF size = t.size();
        // Margins of 3 left and 4 right: in a cell from x 0 to 59 the right edge becomes 55, and a
        // text 20 wide starts at 35.
        const QRect r = option.rect.adjusted(3, 0, -4, 0);
        painter->drawStaticText(QPointF(r.right() - size.width(), r.top() + (r.height() - size.height()) / 2.0), t);
    }
    if (option.state & QStyle::State_HasFocus) {
        // The current cell framed as in a spreadsheet program.
        painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight).darker(140), 2));
        // The pen is 2 wide and centred on the line; the inset of 1 keeps the frame inside the
        // cell.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
}

QWidget* FareCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // The base class picks the editor by the type of the edit value. An editor that is not a line
    // edit passes through unchanged.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Typed where the number will stand.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return editor;
}
