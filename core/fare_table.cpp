// SPDX-License-Identifier: MIT
#include "core/fare_table.h"

#include "platform/base/runtime_error.h"

#include <limits>

namespace {

// Goes through 64 bits so that 40000 is reported as Overflow instead of wrapping; a value that
// can't be converted to a number gives TypeMismatch.
int16_t toInt16(const QVariant& value)
{
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok)
        throw RuntimeError(ErrorCode::TypeMismatch);
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw RuntimeError(ErrorCode::Overflow);
    return static_cast<int16_t>(v);
}

} // namespace

int16_t FareStop::Fare(int i) const
{
    if (!isFareIndex(i))
        throw RuntimeError(ErrorCode::SubscriptOutOfRange);
    return Fares[static_cast<size_t>(i - 1)];
}

void FareStop::setFare(int i, int16_t value)
{
    if (!isFareIndex(i))
        throw RuntimeError(ErrorCode::SubscriptOutOfRange);
    Fares[static_cast<size_t>(i - 1)] = value;
}

FareStop& FareTable::operator()(int k)
{
    if (!isRecordIndex(k))
        throw RuntimeError(ErrorCode::SubscriptOutOfRange);
    return m_records[static_cast<size_t>(k - 1)];
}

const FareStop& FareTable::operator()(int k) const
{
    if (!isRecordIndex(k))
        throw RuntimeError(ErrorCode::SubscriptOutOfRange);
    return m_records[static_cast<size_t>(k - 1)];
}

namespace DataIo {

void SetFare(FareTable& table, int stop, int column, const QVariant& value)
{
    // Looked up first, so a bad stop throws before the value is converted or anything is stored.
    FareStop& record = table(stop);
    if (column == 1)
        record.Name = value.toString();
    else if (column == 2)
        record.TicketNumber = toInt16(value);
    else
        record.setFare(column - 2, toInt16(value));
}

void SetFare(FareTable& table, int stop, int column, int value)
{
    FareStop& record = table(stop);
    // Handled before the range check, since a name may be the text of any int.
    if (column == 1) {
        record.Name = QString::number(value);
        return;
    }
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw RuntimeError(ErrorCode::Overflow);
    if (column == 2)
        record.TicketNumber = static_cast<int16_t>(value);
    else
        record.setFare(column - 2, static_cast<int16_t>(value));
}

void ClearFareTable(FareTable& table)
{
    for (int k = 1; k <= FareTable::kRecordCount; ++k)
        table(k) = FareStop{};
}

void StoreStops(FareTable& table, const QList<FareStop>& stops)
{
    // Clearing first keeps a shorter route from leaving stops of the previous one behind it. The
    // stop count isn't checked beforehand: with more than 301 stops, the exception comes once 301
    // records have been stored.
    ClearFareTable(table);
    for (int e = 1; e <= stops.size(); ++e) {
        const FareStop& stop = stops[e - 1];
        SetFare(table, e, 1, stop.Name);
        SetFare(table, e, 2, stop.TicketNumber);
        // Column 3 takes Fares[0] and column 152 takes Fares[149]. The 16-bit fare promotes to
        // int, which selects the overload without the variant.
        for (int c = 3; c <= 2 + FareStop::kFareCount; ++c)
            SetFare(table, e, c, stop.Fares[static_cast<size_t>(c - 3)]);
    }
}

} // namespace DataIo
