// SPDX-License-Identifier: MIT
// The route being edited: its data, where it is saved, and every edit as an undoable command.
#pragma once

#include "editor/fare_tools.h"
#include "editor/route_files.h"

#include <QObject>
#include <QRect>
#include <QUndoStack>

class RouteDocument : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouteDocument)

public:
    explicit RouteDocument(QObject* parent = nullptr);

    /// Replaces everything by a route read from its files (the undo history starts anew).
    void open(const LoadedRoute& route);
    /// A route that has no files yet: `data` unsaved (an import, a new route).
    void openUnsaved(const RouteData& data, const RoutePlace& place = {});

    const RouteData& data() const { return m_data; }
    const QList<FareStop>& stops() const { return m_data.stops; }
    const RoutePlace& place() const { return m_place; }
    const LoadedRoute& saved() const { return m_saved; }
    QUndoStack& undoStack() { return m_undo; }

    /// True when something differs from the files as read or last saved.
    bool isModified() const;

    /// Saves at `place` (the current place when not given). False and `error` when it fails; the
    /// files are then as they were.
    bool save(QString* error);
    bool saveAs(const RoutePlace& place, QString* error);

    /// Points the announcement folder elsewhere and reads its files there (not an undoable edit).
    void useTapeFolder(const QString& folder);

    // Edits, each one command on the undo stack.
    void setFares(const QList<FareTools::Cell>& cells, const QString& label);
    void setStopName(int row, const QString& name);
    void setTicketNumber(int row, int16_t ticket);
    void insertStop(int row);
    void removeStops(int row, int count);
    void moveStop(int row, int delta);
    void setStops(const QList<FareStop>& stops, const QString& label);
    void setTape(const QList<TapeLine>& lines, const QString& label);
    void setReadings(const QList<ReadingLine>& lines, const QString& label);

    // What the commands call; not for the windows.
    void applyFares(const QList<FareTools::Cell>& cells);
    void applyStops(const QList<FareStop>& stops);
    void applyTape(const QList<TapeLine>& lines);
    void applyReadings(const QList<ReadingLine>& lines);

Q_SIGNALS:
    /// Fares of the cells in `area` (x columns, y rows) changed, nothing else.
    void faresChanged(const QRect& area);
    /// The stops changed in number, order, names or ticket numbers (and their fares with them).
    void stopsReset();
    void tapeReset();
    void readingsReset();
    /// The modified state or the place changed: the title needs redoing.
    void stateChanged();

private:
    RouteData m_data;
    RoutePlace m_place;
    LoadedRoute m_saved;
    QUndoStack m_undo;
};
