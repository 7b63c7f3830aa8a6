// SPDX-License-Identifier: MIT
#include "editor/route_document.h"

#include <QUndoCommand>

#include <algorithm>

namespace {

// Holds the open route and changes it through undo commands. A setter checks its input and pushes
// a command; the push runs redo at once, which calls the matching apply function to write the data
// and emit the signal for views, and undo calls the same function with the old values. Calling an
// apply function directly therefore leaves no undo step. Opening a route or changing the
// announcement folder replaces data outright and clears the history. Whether the route is modified
// is judged against a saved copy, not by the undo stack.
class FaresCommand final : public QUndoCommand
{
public:
    FaresCommand(RouteDocument& doc, QList<FareTools::Cell> after, const QString& label)
        : QUndoCommand(label), m_doc(doc), m_after(std::move(after))
    {
        m_before.reserve(m_after.size());
        // Old fares are read from the document, so the command must be built before the change and
        // with cells in range, as setFares ensures. If a cell is listed twice, its old fare is
        // stored twice, and undo still restores it.
        for (const FareTools::Cell& c : m_after)
            m_before.append({c.row, c.column, doc.stops()[c.row].Fares[c.column]});
    }
    void redo() override { m_doc.applyFares(m_after); }
    void undo() override { m_doc.applyFares(m_before); }

private:
    RouteDocument& m_doc;
    QList<FareTools::Cell> m_after;
    QList<FareTools::Cell> m_before;
};

// Edits that change the shape of a part are kept whole: the lists share their data until they differ.
template <typename T, void (RouteDocument::*Apply)(const T&)> class SnapshotCommand final : public QUndoCommand
{
public:
    SnapshotCommand(RouteDocument& doc, T before, T after, const QString& label)
        : QUndoCommand(label), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void redo() override { (m_doc.*Apply)(m_after); }
    void undo() override { (m_doc.*Apply)(m_before); }

private:
    RouteDocument& m_doc;
    T m_before;
    T m_after;
};

using StopsCommand = SnapshotCommand<QList<FareStop>, &RouteDocument::applyStops>;
using TapeCommand = SnapshotCommand<QList<TapeLine>, &RouteDocument::applyTape>;
using ReadingsCommand = SnapshotCommand<QList<ReadingLine>, &RouteDocument::applyReadings>;

} // namespace

RouteDocument::RouteDocument(QObject* parent) : QObject(parent)
{
    // Push, undo and redo all move the stack's index, so this one connection reports each of them.
    connect(&m_undo, &QUndoStack::indexChanged, this, &RouteDocument::stateChanged);
}

void RouteDocument::open(const LoadedRoute& route)
{
    // Commands hold cells and lists of the previous route; undoing one later would write them into
    // the new route.
    m_undo.clear();
    m_saved = route;
    m_place = route.place;
    m_data = route.data;
    Q_EMIT stopsReset();
    Q_EMIT tapeReset();
    Q_EMIT readingsReset();
    // Needed besides the stack's signal: clearing an empty stack emits nothing, and the clear
    // above ran before the data was replaced.
    Q_EMIT stateChanged();
}

void RouteDocument::openUnsaved(const RouteData& data, const RoutePlace& place)
{
    m_undo.clear();
    m_saved = LoadedRoute();
    m_saved.place = RoutePlace(); // nothing saved: every part counts as changed
    m_place = place;
    m_data = data;
    Q_EMIT stopsReset();
    Q_EMIT tapeReset();
    Q_EMIT readingsReset();
    Q_EMIT stateChanged();
}

// Compares contents, so undoing back to the saved values makes the route unmodified again. Raw
// bytes do not count, since the equality of announcement and readings lines ignores them.
bool RouteDocument::isModified() const
{
    return !m_saved.place.isSet() || m_place != m_saved.place || !(m_data == m_saved.data);
}

bool RouteDocument::save(QString* error)
{
    return saveAs(m_place, error);
}

bool RouteDocument::saveAs(const RoutePlace& place, QString* error)
{
    // The save works on a copy, so a failure leaves both the saved state and the route's place as
    // they were.
    LoadedRoute saved = m_saved;
    if (!RouteFiles::save(place, m_data, saved, error))
        return false;
    m_saved = saved;
    m_place = place;
    // The lines as now written, so the next save writes them back as they are.
    m_data.tape = m_saved.data.tape;
    m_data.readings = m_saved.data.readings;
    // Marking the stack clean does not move its index, hence the explicit stateChanged below.
    // Older steps remain usable: their raw bytes are written only where the value still matches
    // them.
    m_undo.setClean();
    Q_EMIT stateChanged();
    return true;
}

// Reads announcements and readings from the new folder and drops unsaved edits to both. Stops keep
// their edits but lose their undo history.
void RouteDocument::useTapeFolder(const QString& folder)
{
    m_place.tapeFolder = folder;
    // Set in the saved place too, so that changing the folder does not by itself make the route
    // modified.
    m_saved.place.tapeFolder = folder;
    LoadedRoute read;
    read.place = m_place;
    RouteFiles::loadTexts(m_place, read);
    m_saved.tapeForm = read.tapeForm;
    m_saved.readingsForm = read.readingsForm;
    m_saved.data.tape = read.data.tape;
    m_saved.data.readings = read.data.readings;
    // The undo history holds lines of the other folder.
    m_undo.clear();
    m_data.tape = read.data.tape;
    m_data.readings = read.data.readings;
    Q_EMIT tapeReset();
    Q_EMIT readingsReset();
    Q_EMIT stateChanged();
}

void RouteDocument::setFares(const QList<FareTools::Cell>& cells, const QString& label)
{
    QList<FareTools::Cell> valid;
    valid.reserve(cells.size());
    for (const FareTools::Cell& c : cells) {
        // Cells outside the table or already holding the value are dropped. With two stops, cells
        // for rows 1 to 3 shrink to row 1, and if nothing is left no undo step is made.
        if (c.row >= 0 && c.row < m_data.stops.size() && c.column >= 0 && c.column < FareStop::kFareCount &&
            m_data.stops[c.row].Fares[c.column] != c.value)
            valid.append(c);
    }
    if (valid.isEmpty())
        return;
    m_undo.push(new FaresCommand(*this, std::move(valid), label));
}

void RouteDocument::setStopName(int row, const QString& name)
{
    if (row < 0 || row >= m_data.stops.size() || m_data.stops[row].Name == name)
        return;
    QList<FareStop> after = m_data.stops;
    after[row].Name = name;
    setStops(after, QStringLiteral("停留所名の変更"));
}

void RouteDocument::setTicketNumber(int row, int16_t ticket)
{
    if (row < 0 || row >= m_data.stops.size() || m_data.stops[row].TicketNumber == ticket)
        return;
    QList<FareStop> after = m_data.stops;
    after[row].TicketNumber = ticket;
    setStops(after, QStringLiteral("整理券番号の変更"));
}

void RouteDocument::insertStop(int row)
{
    // Rows out of range are pulled in: with 5 stops, -1 inserts at the front and 9 appends at 5.
    row = std::clamp<int>(row, 0, static_cast<int>(m_data.stops.size()));
    QList<FareStop> after = m_data.stops;
    FareStop stop;
    // A new stop issues the ticket of the stop before it until it is given its own.
    stop.TicketNumber = row > 0 ? after[row - 1].TicketNumber : int16_t(1);
    after.insert(row, stop);
    setStops(after, QStringLiteral("停留所の挿入"));
}

void RouteDocument::removeStops(int row, int count)
{
    if (row < 0 || count <= 0 || row >= m_data.stops.size())
        return;
    QList<FareStop> after = m_data.stops;
    // The count is cut to what remains: 5 stops, row 3 and count 4 remove 2.
    after.remove(row, std::min<qsizetype>(count, after.size() - row));
    setStops(after, QStringLiteral("停留所の削除"));
}

void RouteDocument::moveStop(int row, int delta)
{
    const int to = row + delta;
    if (row < 0 || row >= m_data.stops.size() || to < 0 || to >= m_data.stops.size() || delta == 0)
        return;
    QList<FareStop> after = m_data.stops;
    // `to` is the stop's final position: moving row 1 of A B C D by 2 gives A C D B.
    after.move(row, to);
    setStops(after, delta < 0 ? QStringLiteral("停留所を上へ") : QStringLiteral("停留所を下へ"));
}

// An equal list makes no undo step. The command takes the current list as its "before", so it must
// be pushed while the document still holds the old stops.
void RouteDocument::setStops(const QList<FareStop>& stops, const QString& label)
{
    if (stops == m_data.stops)
        return;
    m_undo.push(new StopsCommand(*this, m_data.stops, stops, label));
}

void RouteDocument::setTape(const QList<TapeLine>& lines, const QString& label)
{
    if (lines == m_data.tape)
        return;
    m_undo.push(new TapeCommand(*this, m_data.tape, lines, label));
}

void RouteDocument::setReadings(const QList<ReadingLine>& lines, const QString& label)
{
    if (lines == m_data.readings)
        return;
    m_undo.push(new ReadingsCommand(*this, m_data.readings, lines, label));
}

// Indexes without checking: setFares has filtered the cells, and the stack undoes later stop edits
// first, so the rows exist again when an older fare step is undone.
void RouteDocument::applyFares(const QList<FareTools::Cell>& cells)
{
    if (cells.isEmpty())
        return;
    int top = cells.first().row, bottom = top, left = cells.first().column, right = left;
    for (const FareTools::Cell& c : cells) {
        m_data.stops[c.row].Fares[c.column] = c.value;
        top = std::min(top, c.row);
        bottom = std::max(bottom, c.row);
        left = std::min(left, c.column);
        right = std::max(right, c.column);
    }
    // Columns are x and rows are y, both corners included: column 1 of rows 2 to 4 gives (1, 2) to
    // (1, 4). The rectangle may also cover cells that did not change.
    Q_EMIT faresChanged(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// Signals a full reset because the new list may differ in length or order, not just in values.
void RouteDocument::applyStops(const QList<FareStop>& stops)
{
    m_data.stops = stops;
    Q_EMIT stopsReset();
}

void RouteDocument::applyTape(const QList<TapeLine>& lines)
{
    m_data.tape = lines;
    Q_EMIT tapeReset();
}

void RouteDocument::applyReadings(const QList<ReadingLine>& lines)
{
    m_data.readings = lines;
    Q_EMIT readingsReset();
}
