// SPDX-License-Identifier: MIT
// The fare table as a grid model: rows the stops, columns the tickets (Fare(1) … Fare(n)). Cells a
// ticket cannot have yet are shaded, fares that fall along a column are marked.
#pragma once

#include <QAbstractTableModel>
#include <QPoint>
#include <QSet>

class RouteDocument;

class FareGridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FareGridModel)

public:
    explicit FareGridModel(RouteDocument& doc, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Ticket columns shown: 18 (the display's cells) up to 150.
    int shownColumns() const { return m_columns; }
    void setShownColumns(int columns);

    bool isShaded(int row, int column) const;
    bool isFalling(int row, int column) const { return m_falling.contains(QPoint(column, row)); }
    int fallingCount() const { return static_cast<int>(m_falling.size()); }

    /// The text a cell shows for a fare: empty for 0, "無料" for free.
    static QString cellText(int16_t fare);

Q_SIGNALS:
    /// A typed cell was not a fare; `text` is what was typed.
    void badEntry(const QString& text);
    void warningsChanged();

private:
    void recompute();
    void faresChanged(const QRect& area);

    RouteDocument& m_doc;
    int m_columns = 18;
    QList<int> m_firstIssue;
    QSet<QPoint> m_falling;
};
