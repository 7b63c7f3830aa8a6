// SPDX-License-Identifier: MIT
// The four pickers of the support library, built on Qt's dialogs.
#include "platform/dialogs/pickers.h"

#include "platform/dialogs/dialog_seam.h"
#include "platform/gui/ole_color.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Pickers {
namespace {

// Runs four pickers, for a colour, a file, a folder and a date, either as modal Qt dialogs or from
// answers a test has queued. Each entry point asks the shared recorder first: while it is active,
// the request is recorded, an answer is taken from that picker's own queue, and no dialog is
// built. Otherwise the dialog runs to its end and its result is turned back into the caller's
// form. Filter text goes through parseFilter and then nameFilters on its way to the file dialog;
// dates go through recordDate and come back through dateRecord.
struct ColorAnswer
{
    // Empty means cancel. The colour 0 is black and still confirms, so no integer could stand for
    // cancel.
    std::optional<int32_t> color;
    // Applied even when `color` is empty, so a test can cancel and still change the table.
    std::optional<CustomColors> customColors;
};

// One queue for each picker, so answers of different kinds need not be queued in the order the
// pickers open.
struct Answers
{
    DialogSeam::AnswerQueue<ColorAnswer> colors;
    DialogSeam::AnswerQueue<QString> files;
    DialogSeam::AnswerQueue<QString> folders;
    // The inner optional is a queued cancel; take() adds its own level for an empty queue.
    DialogSeam::AnswerQueue<std::optional<QDate>> dates;
};

using TestState = DialogSeam::Recorder<Answers, Request>;

TestState& testState()
{
    return DialogSeam::state<TestState>();
}

void record(const Request& request)
{
    testState().requests.append(request);
}

/// "*.bmp" → "*.bmp *.BMP"; a pattern list separated by ';' is split first.
QString caseFreePatterns(const QString& pattern)
{
    QStringList out;
    const QStringList parts = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        // A pattern without letters, such as "*.*", is the same in both cases and is listed once.
        // "*.bmp; *.jpg" becomes "*.bmp *.BMP *.jpg *.JPG".
        for (const QString& form : {p.toLower(), p.toUpper()})
            if (!out.contains(form))
                out.append(form);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

QList<FilterPair> parseFilter(const QString& filter)
{
    // "A\0*.a\0\0" splits into "A", "*.a" and two empty members, which the erase below cuts off.
    // An empty filter splits into one empty member and so gives no pairs.
    QStringList members = filter.split(QChar(u'\0'));
    // The list ends at the first empty member (the closing second NUL).
    const auto end = std::find_if(members.begin(), members.end(), [](const QString& m) { return m.isEmpty(); });
    members.erase(end, members.end());
    QList<FilterPair> pairs;
    for (qsizetype i = 0; i + 1 < members.size(); i += 2)
        pairs.append(FilterPair{members[i], members[i + 1]});
    return pairs;
}

// parseFilter gives the same pairs back as long as no description or pattern is empty or holds a
// NUL, since an empty member ends the list there.
QString filterText(const QList<FilterPair>& pairs)
{
    QString text;
    for (const FilterPair& pair : pairs)
        text += pair.description + QChar(u'\0') + pair.pattern + QChar(u'\0');
    return text + QChar(u'\0');
}

QStringList nameFilters(const QList<FilterPair>& pairs)
{
    QStringList out;
    for (const FilterPair& pair : pairs) {
        const QString patterns = caseFreePatterns(pair.pattern);
        QString description = pair.description;
        // A description that already names its pattern in brackets gets the fuller list there.
        const QString named = QLatin1Char('(') + pair.pattern + QLatin1Char(')');
        // "ビットマップ(*.bmp)" loses its bracket here and gets "(*.bmp *.BMP)" below; "All files" with
        // "*.*" becomes "All files (*.*)". The comparison needs the pattern as given, not the
        // expanded list.
        if (description.endsWith(named, Qt::CaseInsensitive))
            description.chop(named.size());
        else
            description += QLatin1Char(' ');
        out.append(description + QLatin1Char('(') + patterns + QLatin1Char(')'));
    }
    return out;
}

DateRecord dateRecord(const QDate& date)
{
    DateRecord r;
    if (!date.isValid())
        return r;
    r.Year = static_cast<int16_t>(date.year());
    r.Month = static_cast<int16_t>(date.month());
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the other days
    // alone.
    r.DayOfWeek = static_cast<int16_t>(date.dayOfWeek() % 7);
    r.Day = static_cast<int16_t>(date.day());
    return r;
}

// Only year, month and day count; the day of the week is not checked against them. A day that does
// not exist, such as 30 February, gives an invalid date too.
QDate recordDate(const DateRecord& record)
{
    return QDate(record.Year, record.Month, record.Day);
}

DatePickerDialog::DatePickerDialog(QWidget* owner, const QDate& initial) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("日付の選択"));
    // This replaces the whole set of flags: with CustomizeWindowHint the default title bar buttons
    // go, and only the title and the close button are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setGridVisible(true);
    m_calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click or Enter on a day confirms the dialog without the OK button.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);
}

// The calendar, the buttons and the layout are children of the dialog, so Qt deletes them with it.
DatePickerDialog::~DatePickerDialog() = default;

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

void setNextColor(std::optional<int32_t> color, std::optional<CustomColors> customColors)
{
    testState().queue().colors.push(ColorAnswer{color, customColors});
}

void setNextFileName(const QString& path)
{
    testState().queue().files.push(path);
}

void setNextFolder(const QString& folder)
{
    testState().queue().folders.push(folder);
}

void setNextDate(std::optional<QDate> date)
{
    testState().queue().dates.push(date);
}

void beginTestMode()
{
    testState().begin();
}

void endTestMode()
{
    testState().end();
}

bool inTestMode()
{
    return testState().active;
}

// The reference is to the live list: later pickers add to it and clearRequests() empties it, so
// copy it to keep a state for comparison.
const QList<Request>& requests()
{
    return testState().requests;
}

void clearRequests()
{
    testState().requests.clear();
}

} // namespace Pickers

// Returns 1 with `color` replaced, or 0 with `color` untouched. `customColors` can change in both
// cases.
int32_t Kx3ChooseColor(QWidget* owner, int32_t& color, CustomColors& customColors)
{
    using namespace Pickers;
    TestState& state = testState();
    if (state.active) {
        Request request;
        request.kind = Kind::Color;
        request.owner = owner;
        request.color = color;
        request.customColors = customColors;
        // Recorded before the answer is applied, so the request keeps the colour and the table as
        // they were handed in.
        record(request);
        // An empty queue gives an answer with neither member set, which cancels and leaves the
        // table alone.
        const ColorAnswer answer = state.answers.colors.take().value_or(ColorAnswer{});
        if (answer.customColors)
            customColors = *answer.customColors;
        if (!answer.color)
            return 0;
        color = *answer.color;
        return 1;
    }

    // Qt keeps 16 custom slots for all its colour dialogs; they carry the first 16 entries of the
    // table in and out, and the 17th stays in the table as it was.
    const int slots = std::min(QColorDialog::customCount(), static_cast<int>(customColors.size()));
    // The slots belong to QColorDialog as a whole, not to one dialog, so they are loaded afresh
    // from this caller's table each time.
    for (int i = 0; i < slots; ++i)
        QColorDialog::setCustomColor(i, OleColor::toQColor(customColors[static_cast<size_t>(i)]));
    QColorDialog dialog(OleColor::toQColor(color), owner);
    dialog.setWindowTitle(QStringLiteral("色の設定"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // Read back before the result is tested, so custom colours the user defined survive a cancel.
    for (int i = 0; i < slots; ++i)
        customColors[static_cast<size_t>(i)] = OleColor::fromQColor(QColorDialog::customColor(i));
    if (!confirmed)
        return 0;
    color = OleColor::fromQColor(dialog.selectedColor());
    return 1;
}

// Returns the chosen path, or the empty text on cancel.
QString Kx3FileDlg(QWidget* owner, int32_t flags, const QString& filter, const QString& initialFile,
                   const QString& title)
{
    using namespace Pickers;
    // Parsed ahead of the test branch, so a recorded request holds the same pairs the real dialog
    // would get.
    const QList<FilterPair> pairs = parseFilter(filter);
    TestState& state = testState();
    if (state.active) {
        Request request;
        request.kind = Kind::File;
        request.owner = owner;
        request.title = title;
        request.filters = pairs;
        request.initialFile = initialFile;
        request.flags = flags;
        record(request);
        return state.answers.files.take().value_or(QString());
    }

    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // ExistingFile allows a single file that is already there, so the first selected path is the
    // whole answer.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!pairs.isEmpty())
        dialog.setNameFilters(nameFilters(pairs));
    if (!initialFile.isEmpty())
        dialog.selectFile(initialFile);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

QString Kx3FolderDlg(QWidget* owner, const QString& prompt)
{
    using namespace Pickers;
    TestState& state = testState();
    if (state.active) {
        Request request;
        request.kind = Kind::Folder;
        request.owner = owner;
        request.title = prompt;
        record(request);
        return state.answers.folders.take().value_or(QString());
    }

    QFileDialog dialog(owner, prompt);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // ShowDirsOnly takes effect only together with the Directory mode set next.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList folders = dialog.selectedFiles();
    return folders.isEmpty() ? QString() : folders.constFirst();
}

int32_t Call_dlg111(QWidget* owner, DateRecord& date)
{
    using namespace Pickers;
    TestState& state = testState();
    std::optional<QDate> answer;
    if (state.active) {
        Request request;
        request.kind = Kind::Date;
        request.owner = owner;
        record(request);
        // Flattens the two levels of optional: an empty queue and a queued nullopt both end as no
        // answer.
        answer = state.answers.dates.take().value_or(std::nullopt);
    } else {
        DatePickerDialog dialog(owner, recordDate(date));
        if (dialog.exec() == QDialog::Accepted)
            answer = dialog.selectedDate();
    }
    // Also turns a queued invalid date into a cancel; `date` keeps its old value.
    if (!answer || !answer->isValid())
        return 0;
    // The record is replaced as a whole, so a time it held is not carried over.
    date = dateRecord(*answer);
    return 1;
}
