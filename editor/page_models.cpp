// SPDX-License-Identifier: MIT
#include "editor/page_models.h"

#include "editor/route_check.h"
#include "editor/route_document.h"
#include "platform/base/text.h"

#include <QBrush>
#include <QColor>

#include <limits>

namespace {

// Presents a route's stops, announcements and readings as three editable table models. None of
// them keeps a copy of the data: each reads the RouteDocument on demand and writes edits through
// its setters. Changes come back as the document's reset signals, which each model turns into a
// full model reset. Text that fails a check is painted in kProblem but is still stored, while
// numbers that do not fit are refused by setData().
const QColor kProblem(0xFF, 0xC8, 0xC8);

// Parses a cell as int16_t, ignoring spaces around the number. It is read as a wider int first, so
// 32768 is refused instead of wrapping to -32768. An empty cell, letters and fractions also give
// no value.
std::optional<int16_t> shortNumber(const QVariant& value)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok || n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(n);
}

// Chimes 1 to 3 show as the bare number; another value, such as 0 or 4, shows the number with a
// mark for no chime.
QString chimeText(int16_t chime)
{
    return (chime >= 1 && chime <= 3) ? QStringLiteral("%1").arg(chime) : QStringLiteral("%1（なし）").arg(chime);
}

} // namespace

// --- stops -------------------------------------------------------------------------------------

StopsModel::StopsModel(RouteDocument& doc, QObject* parent) : QAbstractTableModel(parent), m_doc(doc)
{
    // Nothing stands between begin and end because the document owns the data; the pair only tells
    // the views to read it all again. Views lose their selection and current cell in a reset.
    connect(&doc, &RouteDocument::stopsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int StopsModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has 0 rows; the same holds for columns
    // and for the other two models.
    return parent.isValid() ? 0 : static_cast<int>(m_doc.stops().size());
}

int StopsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Returns the reason a name cannot be shown, or an empty string when it can. The character test
// comes first, so a name that is both too long and undisplayable reports the character. The length
// is counted in Shift_JIS bytes, where five kanji make 10.
QString StopsModel::nameProblem(const QString& name)
{
    QString bad;
    // An empty bad means that no single character was named, which is reported as a line break.
    if (!RouteCheck::displayable(name, &bad))
        return bad.isEmpty() ? QStringLiteral("改行は表示できません")
                             : QStringLiteral("「%1」は表示器にない文字です").arg(bad);
    if (Sjis::byteLength(name) > RouteCheck::kMaxNameBytes)
        return QStringLiteral("名前が長すぎます");
    return {};
}

QVariant StopsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_doc.stops().size())
        return {};
    const FareStop& stop = m_doc.stops()[index.row()];
    if (index.column() == Name) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return stop.Name;
        case Qt::BackgroundRole:
            // The check runs on every request, so colour and tooltip follow the current name
            // without being stored.
            return nameProblem(stop.Name).isEmpty() ? QVariant() : QVariant(QBrush(kProblem));
        case Qt::ToolTipRole:
            return nameProblem(stop.Name).isEmpty() ? QVariant() : QVariant(nameProblem(stop.Name));
        default:
            return {};
        }
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return int(stop.TicketNumber);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Names are stored as typed, even those nameProblem() objects to. Ticket numbers must lie in 0 to
// 150: 150 is stored, while 151, -1 or letters return false and leave the document unchanged.
bool StopsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    if (index.column() == Name) {
        m_doc.setStopName(index.row(), value.toString());
        return true;
    }
    const std::optional<int16_t> ticket = shortNumber(value);
    if (!ticket || *ticket < 0 || *ticket > 150)
        return false;
    m_doc.setTicketNumber(index.row(), *ticket);
    return true;
}

Qt::ItemFlags StopsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant StopsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows count from 0, the row headers from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == Name ? QStringLiteral("停留所名") : QStringLiteral("整理券番号");
}

// --- announcements -----------------------------------------------------------------------------

TapeModel::TapeModel(RouteDocument& doc, QObject* parent) : QAbstractTableModel(parent), m_doc(doc)
{
    connect(&doc, &RouteDocument::tapeReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int TapeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_doc.data().tape.size());
}

int TapeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TapeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_doc.data().tape.size())
        return {};
    const TapeEntry& e = m_doc.data().tape[index.row()].entry;
    switch (index.column()) {
    case Text:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return e.Text;
        // The text is marked when it cannot be encoded, but it stays editable and keeps its
        // content.
        if (role == Qt::BackgroundRole && !Sjis::canEncode(e.Text))
            return QBrush(kProblem);
        return {};
    case Link:
        if (role == Qt::CheckStateRole)
            return e.LinkFlag == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("この放送に進むと運賃表示も次の停留所へ進みます");
        // A flag such as 2 is drawn unchecked with its number beside the box, so it can be told
        // from 0. Ticking or clearing the box replaces it with 1 or 0.
        if (role == Qt::DisplayRole && e.LinkFlag != 0 && e.LinkFlag != 1)
            return int(e.LinkFlag);
        return {};
    case Chime:
        if (role == Qt::DisplayRole)
            return chimeText(e.SndFlag);
        // The editor gets the bare number, because the mark chimeText() adds would not parse in
        // shortNumber().
        if (role == Qt::EditRole)
            return int(e.SndFlag);
        return {};
    default:
        return {};
    }
}

// Each column accepts one role only: the link column takes the check state, the other two take an
// edited value. Other combinations return false.
bool TapeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_doc.data().tape.size())
        return false;
    // The edit is made on a copy of the list and handed over whole by setTape(), so an early
    // return leaves the document untouched.
    QList<TapeLine> lines = m_doc.data().tape;
    TapeEntry& e = lines[index.row()].entry;
    if (index.column() == Text && role == Qt::EditRole) {
        e.Text = value.toString();
    } else if (index.column() == Link && role == Qt::CheckStateRole) {
        e.LinkFlag = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (index.column() == Chime && role == Qt::EditRole) {
        // The whole int16_t range is accepted, so 0 or 9 can be entered.
        const std::optional<int16_t> chime = shortNumber(value);
        if (!chime)
            return false;
        e.SndFlag = *chime;
    } else {
        return false;
    }
    m_doc.setTape(lines, QStringLiteral("放送の変更"));
    return true;
}

Qt::ItemFlags TapeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The link column is checkable but not editable, so no text editor opens there; this matches
    // the roles setData() accepts.
    return index.column() == Link ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

QVariant TapeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case Text:
        return QStringLiteral("放送文");
    case Link:
        return QStringLiteral("表示連動");
    default:
        return QStringLiteral("チャイム");
    }
}

// --- readings ----------------------------------------------------------------------------------

ReadingsModel::ReadingsModel(RouteDocument& doc, QObject* parent) : QAbstractTableModel(parent), m_doc(doc)
{
    connect(&doc, &RouteDocument::readingsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ReadingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_doc.data().readings.size());
}

int ReadingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReadingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_doc.data().readings.size())
        return {};
    const Readings::Pair& p = m_doc.data().readings[index.row()].pair;
    const QString& text = index.column() == Written ? p.written : p.reading;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text;
    // Only the reading column is judged. Spaces around the reading are ignored, so they alone do
    // not mark it.
    const bool bad = index.column() == Reading && !Readings::isKana(p.reading.trimmed());
    if (role == Qt::BackgroundRole && bad)
        return QBrush(kProblem);
    if (role == Qt::ToolTipRole && bad)
        return QStringLiteral("よみはひらがなかカタカナで書いてください");
    return {};
}

bool ReadingsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_doc.data().readings.size())
        return false;
    // As with the announcements, a changed copy of the whole list goes to the document. One
    // assignment serves both columns: the condition selects the string to overwrite, and the new
    // text is trimmed. A reading that is not kana is stored too, and data() then marks it.
    QList<ReadingLine> lines = m_doc.data().readings;
    Readings::Pair& p = lines[index.row()].pair;
    (index.column() == Written ? p.written : p.reading) = value.toString().trimmed();
    m_doc.setReadings(lines, QStringLiteral("よみの変更"));
    return true;
}

Qt::ItemFlags ReadingsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant ReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == Written ? QStringLiteral("表記") : QStringLiteral("よみ");
}
