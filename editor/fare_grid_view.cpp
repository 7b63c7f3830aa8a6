// SPDX-License-Identifier: MIT
#include "editor/fare_grid_view.h"

#include "editor/fare_cell_delegate.h"
#include "editor/fare_grid_model.h"
#include "editor/fare_paste.h"
#include "editor/route_document.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

// Turns key presses, clipboard text and closing editors into changes to the route document. Copy,
// paste and clear start from selectedArea, which reduces the selection to one rectangle, and
// writes go straight to the document through setFares; here the model is only asked for more
// columns. Cursor moves go through step, called from keyPressEvent when no editor is open and from
// closeEditor when one closes, so Enter and Tab move alike in both cases.
FareGridView::FareGridView(RouteDocument& doc, FareGridModel& model, QWidget* parent)
    : QTableView(parent), m_doc(doc), m_model(model)
{
    setModel(&model);
    // setItemDelegate takes no ownership, so the view is made the delegate's parent to have it
    // deleted.
    setItemDelegate(new FareCellDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    // With this on, QAbstractItemView hands Tab and Backtab to keyPressEvent; without it they
    // would move the focus out of the grid.
    setTabKeyNavigation(true);
    horizontalHeader()->setDefaultSectionSize(46);
    horizontalHeader()->setMinimumSectionSize(40);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setCornerButtonEnabled(true);
}

// A scattered selection is widened to its bounding rectangle: cells (row 2, column 1) and (row 5,
// column 4) give rows 2–5 and columns 1–4, and clearing then empties everything between them too.
// With neither a selection nor a current cell the result is an invalid QRect, which callers must
// test for.
QRect FareGridView::selectedArea() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        const QModelIndex current = currentIndex();
        return current.isValid() ? QRect(current.column(), current.row(), 1, 1) : QRect();
    }
    int top = selected.first().row(), bottom = top, left = selected.first().column(), right = left;
    for (const QModelIndex& i : selected) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void FareGridView::copySelection()
{
    const QRect area = selectedArea();
    if (area.isValid())
        QApplication::clipboard()->setText(FarePaste::copy(m_doc.stops(), area));
}

void FareGridView::paste()
{
    paste(QApplication::clipboard()->text());
}

void FareGridView::paste(const QString& text)
{
    const QRect area = selectedArea();
    if (!area.isValid())
        return;
    const FarePaste::Block block = FarePaste::parse(text);
    const QList<FareTools::Cell> cells =
        FarePaste::place(block, area.top(), area.left(), static_cast<int>(m_doc.stops().size()), area);
    // A block wider than the columns shown brings the columns it fills into view.
    int right = area.left() + block.columns() - 1;
    // The end column is 0-based and the count is not: a block 5 wide put at column 16 ends at
    // column 20, so 21 columns are asked for.
    if (right >= m_model.shownColumns())
        m_model.setShownColumns(right + 1);
    m_doc.setFares(cells, QStringLiteral("貼り付け"));
    // Only one notice is sent, and bad cells win over clipping. Clipping is judged from the
    // block's full size: 10 rows put at row 95 of 100 stops reach 105, so the second notice
    // appears.
    if (!block.bad.isEmpty())
        Q_EMIT notice(FarePaste::describe(block.bad));
    else if (area.top() + block.rows() > m_doc.stops().size() || area.left() + block.columns() > 150)
        Q_EMIT notice(QStringLiteral("表に入りきらない分は貼り付けませんでした。"));
}

void FareGridView::clearSelection()
{
    const QRect area = selectedArea();
    // The false lets the clearing reach shaded cells as well, which the fill buttons leave out.
    if (area.isValid())
        m_doc.setFares(FareTools::flatFill(m_doc.stops(), area, 0, false), QStringLiteral("消去"));
}

void FareGridView::step(int rows, int columns)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Moves stop at the edge and do not wrap: Tab in the last column stays there.
    const int row = std::clamp(current.row() + rows, 0, model()->rowCount() - 1);
    const int column = std::clamp(current.column() + columns, 0, model()->columnCount() - 1);
    setCurrentIndex(model()->index(row, column));
}

void FareGridView::keyPressEvent(QKeyEvent* event)
{
    // Keys handled here return before the base class sees them, since its AnyKeyPressed trigger
    // could open an editor on them. While an editor is open, everything goes to the base class.
    if (state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            step(event->modifiers() & Qt::ShiftModifier ? -1 : 1, 0);
            return;
        case Qt::Key_Tab:
            step(0, 1);
            return;
        case Qt::Key_Backtab:
            step(0, -1);
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            clearSelection();
            return;
        default:
            break;
        }
        if (event->matches(QKeySequence::Copy)) {
            copySelection();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            paste();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void FareGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base class gets NoHint so that it closes the editor without moving the cursor itself;
    // otherwise EditNextItem would move once there and once more in step.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    switch (hint) {
    case QAbstractItemDelegate::SubmitModelCache:
        step(1, 0);
        break;
    case QAbstractItemDelegate::EditNextItem:
        step(0, 1);
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        step(0, -1);
        break;
    default:
        break;
    }
}
