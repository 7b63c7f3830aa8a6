// SPDX-License-Identifier: MIT
#include "editor/fare_grid_model.h"

#include "editor/fare_paste.h"
#include "editor/route_document.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

FareGridModel::FareGridModel(RouteDocument& doc, QObject* parent) : QAbstractTableModel(parent), m_doc(doc)
{
    // Computed before the first data() call, which relies on the stored first issues and falling
    // marks.
    recompute();
    // The recomputation stands between begin and end, so views reading again after the reset find
    // marks that match the new stops. warningsChanged can therefore be emitted while the reset is
    // still open.
    connect(&doc, &RouteDocument::stopsReset, this, [this] {
        beginResetModel();
        recompute();
        endResetModel();
    });
    connect(&doc, &RouteDocument::faresChanged, this, &FareGridModel::faresChanged);
}

int FareGridModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so any valid parent has 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(m_doc.stops().size());
}

int FareGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

// 0 means no fare and shows as a blank cell, unlike the free fare, which is written out.
QString FareGridModel::cellText(int16_t fare)
{
    if (fare == 0)
        return {};
    if (fare == FareTools::kFree)
        return QStringLiteral("無料");
    return QString::number(fare);
}

bool FareGridModel::isShaded(int row, int column) const
{
    // Answered from the result stored by recompute, so painting does not go through all stops for
    // each cell.
    return FareTools::notYetIssued(m_firstIssue, row, column);
}

QVariant FareGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_doc.stops().size())
        return {};
    const int16_t fare = m_doc.stops()[index.row()].Fares[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(fare);
    case Qt::EditRole:
        // The editor gets the plain number even where the cell shows 無料, and starts empty for 0.
        return fare == 0 ? QString() : QString::number(fare);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The falling mark is tested before the shading, here and in the tooltip, so a cell that
        // is both shows the warning.
        if (isFalling(index.row(), index.column()))
            return QBrush(QColor(0xFF, 0xD8, 0x8C));
        if (isShaded(index.row(), index.column()))
            return QBrush(QColor(0xDC, 0xDC, 0xDC));
        return {};
    case Qt::ForegroundRole:
        if (isShaded(index.row(), index.column()) && fare == 0)
            return {};
        return isShaded(index.row(), index.column()) ? QBrush(QColor(0x80, 0x80, 0x80)) : QVariant();
    case Qt::ToolTipRole:
        if (isFalling(index.row(), index.column()))
            return QStringLiteral("手前の停留所より安い運賃です。入力の誤りではありませんか？");
        if (isShaded(index.row(), index.column()))
            return QStringLiteral("整理券 %1 はこの停留所ではまだ発行されていません。").arg(index.column() + 1);
        return {};
    default:
        return {};
    }
}

// A typed entry goes through the same parser as pasted text, so anything that splits into several
// rows or columns is refused as a whole. On refusal the document stays as it was and badEntry
// carries the text exactly as typed, untrimmed.
bool FareGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    QString text = value.toString().trimmed();
    // The word is accepted only as the whole entry and becomes the number the parser can read.
    if (text == u"無料")
        text = QStringLiteral("-1");
    const FarePaste::Block block = FarePaste::parse(text);
    if (!block.bad.isEmpty() || block.rows() > 1 || block.columns() > 1) {
        Q_EMIT badEntry(value.toString());
        return false;
    }
    // An empty entry has no rows and gives 0, which clears the cell. A cell the parser left
    // without a value gives 0 too.
    const int16_t fare = block.rows() == 0 ? int16_t(0) : block.cells[0][0].value_or(0);
    // No dataChanged is emitted here: the cells are refreshed when the document's faresChanged
    // signal arrives.
    m_doc.setFares({{index.row(), index.column(), fare}}, QStringLiteral("運賃の入力"));
    return true;
}

Qt::ItemFlags FareGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant FareGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The first 18 columns are the display's ticket cells, so their tooltip differs from that of
    // the further data columns. One arg() fills both %1 markers.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
        return section < 18 ? QStringLiteral("整理券 %1（表示器の %1 番目のセル）").arg(section + 1)
                            : QStringLiteral("運賃データ %1 列目（設定の列で選ぶデータ）").arg(section + 1);
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return QString::number(section + 1);
    // The name is inserted last, so a percent sign with a digit in it is not taken for a marker.
    if (section < m_doc.stops().size())
        return QStringLiteral("%1 %2").arg(section + 1).arg(m_doc.stops()[section].Name);
    return {};
}

void FareGridModel::setShownColumns(int columns)
{
    // Never fewer than the display's 18 cells and never more than 150, whatever is asked for.
    columns = std::clamp(columns, 18, 150);
    if (columns == m_columns)
        return;
    if (columns > m_columns) {
        // The range is inclusive: going from 18 to 30 inserts 18 to 29, and going back removes the
        // same 18 to 29. m_columns has to change between begin and end, since columnCount()
        // reports it to the views.
        beginInsertColumns({}, m_columns, columns - 1);
        m_columns = columns;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, columns, m_columns - 1);
        m_columns = columns;
        endRemoveColumns();
    }
}

// Works over all stops each time rather than only the changed cells, because one fare can affect
// marks further down. The signal goes out only when the set of marks really differs, so ordinary
// typing does not trigger it.
void FareGridModel::recompute()
{
    m_firstIssue = FareTools::firstIssue(m_doc.stops());
    const QList<QPoint> falling = FareTools::fallingFares(m_doc.stops());
    const QSet<QPoint> before = m_falling;
    m_falling = QSet<QPoint>(falling.cbegin(), falling.cend());
    if (before != m_falling)
        Q_EMIT warningsChanged();
}

void FareGridModel::faresChanged(const QRect& area)
{
    // Copied first because recompute replaces m_falling.
    const QSet<QPoint> before = m_falling;
    recompute();
    // A change wholly in hidden columns needs no repaint, but it comes after recompute so that the
    // warnings still follow it.
    if (area.left() >= m_columns)
        return;
    // The right edge is cut to the shown columns: a change in columns 16 to 24 with 18 shown
    // reports 16 to 17. An index past the last column would be invalid.
    Q_EMIT dataChanged(index(area.top(), area.left()), index(area.bottom(), std::min(area.right(), m_columns - 1)));
    // A falling mark may come or go anywhere below in the columns changed.
    if (before != m_falling && area.bottom() + 1 < rowCount())
        Q_EMIT dataChanged(index(area.bottom() + 1, area.left()),
                           index(rowCount() - 1, std::min(area.right(), m_columns - 1)));
}
