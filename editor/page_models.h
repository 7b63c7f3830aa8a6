// SPDX-License-Identifier: MIT
// The table models of the stop, announcement and readings pages over the route document. Each
// edit goes to the document as an undoable command.
#pragma once

#include <QAbstractTableModel>

class RouteDocument;

/// Stops: name, ticket number. A name the display cannot show is marked.
class StopsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopsModel)

public:
    enum Column
    {
        Name,
        Ticket,
        ColumnCount
    };
    explicit StopsModel(RouteDocument& doc, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Why the display cannot show `name` as written; empty when it can.
    static QString nameProblem(const QString& name);

private:
    RouteDocument& m_doc;
};

/// Announcement lines: words, display link, chime.
class TapeModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapeModel)

public:
    enum Column
    {
        Text,
        Link,
        Chime,
        ColumnCount
    };
    explicit TapeModel(RouteDocument& doc, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RouteDocument& m_doc;
};

/// Readings: written form, reading. A reading that is not all kana is marked.
class ReadingsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadingsModel)

public:
    enum Column
    {
        Written,
        Reading,
        ColumnCount
    };
    explicit ReadingsModel(RouteDocument& doc, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RouteDocument& m_doc;
};
