// SPDX-License-Identifier: MIT
// The colour, file, folder and date pickers behind Kx3ChooseColor, Kx3FileDlg, Kx3FolderDlg and
// Call_dlg111, with the seam through which tests answer them instead of a modal dialog.
#pragma once

#include "platform/dialogs/dialog_entries.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QCalendarWidget;

namespace Pickers {

/// One description and pattern pair of a file filter ("ビットマップ(*.bmp)", "*.bmp").
struct FilterPair
{
    QString description;
    QString pattern;
    bool operator==(const FilterPair&) const = default;
};

/// The pairs of a filter text in which every member ends in a NUL and a second NUL ends the list.
/// A last member without its NUL still counts; a description without a pattern is dropped.
QList<FilterPair> parseFilter(const QString& filter);

/// The filter text for the pairs: every member followed by a NUL, and one more NUL at the end.
QString filterText(const QList<FilterPair>& pairs);

/// The file dialog's name filters for the pairs. The patterns match without regard to letter case,
/// as the files' own systems do: each pattern is offered in lower and upper case beside the
/// description ("ビットマップ(*.bmp *.BMP)").
QStringList nameFilters(const QList<FilterPair>& pairs);

/// The date record for a date: year, month, day of the week (0 Sunday) and day; the time is zero.
DateRecord dateRecord(const QDate& date);
/// The date a record names; an invalid date when it names none (a zeroed record).
QDate recordDate(const DateRecord& record);

/// The date picker of Call_dlg111: a month calendar with OK and キャンセル.
class DatePickerDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePickerDialog)

public:
    /// Opens on `initial`, or on today when it is not a valid date.
    explicit DatePickerDialog(QWidget* owner, const QDate& initial = QDate());
    ~DatePickerDialog() override;

    QDate selectedDate() const;
    QCalendarWidget* calendar() { return m_calendar; }
    const QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar = nullptr;
};

// --- test seam ---------------------------------------------------------------------------------

enum class Kind
{
    Color,
    File,
    Folder,
    Date
};

/// What a picker was asked, as a test reads it afterwards.
struct Request
{
    Kind kind = Kind::Color;
    QWidget* owner = nullptr;
    QString title;               ///< the file dialog's title, the folder dialog's prompt
    QList<FilterPair> filters;   ///< file dialog
    QString initialFile;         ///< file dialog
    int32_t flags = 0;           ///< file dialog
    int32_t color = 0;           ///< colour dialog: the colour handed in
    CustomColors customColors{}; ///< colour dialog: the table handed in
};

/// Queues the answer of the next colour picker: a colour confirms, nullopt cancels. A table given
/// replaces the custom colours (the picker may change them either way).
void setNextColor(std::optional<int32_t> color, std::optional<CustomColors> customColors = std::nullopt);
/// Queues the next file picker's path; the empty text cancels.
void setNextFileName(const QString& path);
/// Queues the next folder picker's folder; the empty text cancels.
void setNextFolder(const QString& folder);
/// Queues the next date picker's date; nullopt cancels.
void setNextDate(std::optional<QDate> date);

/// From here on every picker is answered from its queue (cancel when it is empty) and recorded.
/// Queuing an answer starts this mode too.
void beginTestMode();
void endTestMode();
bool inTestMode();

/// The pickers asked since beginTestMode() or the last clearRequests().
const QList<Request>& requests();
void clearRequests();

} // namespace Pickers
