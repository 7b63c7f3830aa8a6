// SPDX-License-Identifier: MIT
// Lines and fields of the comma-separated files the announcements use (the announcement file and
// the readings file): the shared tokenizer in their dialect, with the announcement readers' names.
#pragma once

#include "platform/csv/csv.h"

#include <QByteArray>
#include <QByteArrayView>

namespace CsvLine {

using Csv::isBlank;

/// The view without the spaces and tabs at either end.
QByteArrayView trimmed(QByteArrayView v);

/// The line that starts at `start` (without its end: CR LF, LF or CR); `start` moves past it.
QByteArrayView nextLine(QByteArrayView bytes, qsizetype& start);

enum class FieldError
{
    None,
    UnbalancedQuote, ///< a quoted field without its closing quote on the line
    TextAfterQuote,  ///< something other than a comma after the closing quote
};

/// Reads the field that starts at `pos`: spaces and tabs around it are dropped; a field in double
/// quotes may hold commas and doubled quotes ("" for one "). `text` views the line, or `storage`
/// when doubled quotes had to be resolved. `pos` is left at the comma that ends the field, or at
/// the end of the line.
FieldError readField(QByteArrayView line, qsizetype& pos, QByteArrayView& text, QByteArray& storage);

} // namespace CsvLine
