// SPDX-License-Identifier: MIT
// The pickers: filter parsing, colour and date records, the test seam, and the real dialogs driven
// from inside their own modal loops.
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/pickers.h"
#include "platform/gui/ole_color.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

/// Runs `action` on the modal dialog that the next call opens, once its loop runs.
template <typename Dialog> void onNextModal(std::function<void(Dialog*)> action)
{
    // The timer is only queued here and fires once an event loop runs, which is the dialog's own.
    // The call that opens the dialog must therefore follow directly in the test, and it blocks
    // until the action or the fallback below closes the dialog. The action is copied into the
    // timer because this function has returned by then.
    QTimer::singleShot(0, qApp, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        // The cast gives null both when no modal widget is open and when it is of another kind;
        // either way the test fails, and a dialog that is open is still closed below.
        QPointer<Dialog> dialog = qobject_cast<Dialog*>(modal);
        if (dialog)
            action(dialog);
        else
            QTest::qFail("no modal dialog of the expected kind", __FILE__, __LINE__);
        // A failed check inside the action leaves the dialog open; never let it block the test.
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()); open && open == modal)
            open->reject();
    });
}

// A table in which no two entries are alike, so an entry copied to the wrong place shows up. Each
// step adds one to all three colour bytes: from 0x000010, entry 3 is 0x030313 and entry 15 is
// 0x0F0F1F.
CustomColors sequence(int32_t first)
{
    CustomColors colors{};
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = first + static_cast<int32_t>(i) * 0x010101;
    return colors;
}

} // namespace

// Three groups of tests: the conversions, which open nothing; the seam, where queued answers stand
// in for the user and the requests are recorded; and the real dialogs, which are operated by
// onNextModal while the picker call blocks.
class TestPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row. Answers, recorded requests and
    // test mode must not outlast a seam test, as the tests of the real dialogs depend on a dialog
    // opening.
    void cleanup() { DialogSeam::resetAll(); }

    void parseFilter_data();
    void parseFilter();
    void filterText_roundTrips();
    void nameFilters_offerBothCasesBesideTheDescription_data();
    void nameFilters_offerBothCasesBesideTheDescription();
    void colourConversion_isBgr_data();
    void colourConversion_isBgr();
    void dateRecord_holdsYearMonthDayAtTheirPlaces();

    void seam_colourConfirmCancelAndCustomTable();
    void seam_fileFolderAndDateAnswers();
    void seam_emptyQueueCancels();

    void realColourDialog_carriesSixteenCustomColoursAndKeepsTheSeventeenth();
    void realColourDialog_cancelKeepsTheColour();
    void realFileDialog_returnsTheChosenFile();
    void realFolderDialog_returnsTheChosenFolder();
    void realDateDialog_fillsTheRecord();
    void realDateDialog_cancelLeavesTheRecord();
};

// A filter is a run of members, description and pattern in turn, each closed by a NUL; an empty
// member where a description is due ends the list.
void TestPickers::parseFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<Pickers::FilterPair>>("pairs");
    const QChar nul(u'\0');
    using P = Pickers::FilterPair;
    QTest::newRow("two pairs, closing NUL")
        << (QStringLiteral("Waveサウンド(*.wav)") + nul + QStringLiteral("*.wav") + nul +
            QStringLiteral("MIDIサウンド(*.mid)") + nul + QStringLiteral("*.mid") + nul + nul)
        << QList<P>{{QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("*.wav")},
                    {QStringLiteral("MIDIサウンド(*.mid)"), QStringLiteral("*.mid")}};
    // The end of the string closes the last member as well as a NUL does.
    QTest::newRow("last member without its NUL")
        << (QStringLiteral("整理券プラグイン(*.4SP)") + nul + QStringLiteral("*.4SP"))
        << QList<P>{{QStringLiteral("整理券プラグイン(*.4SP)"), QStringLiteral("*.4SP")}};
    // B is followed by an empty pattern, so it forms no pair, while the pair before it is kept.
    QTest::newRow("description without pattern is dropped")
        << (QStringLiteral("A") + nul + QStringLiteral("*.a") + nul + QStringLiteral("B") + nul + nul)
        << QList<P>{{QStringLiteral("A"), QStringLiteral("*.a")}};
    QTest::newRow("members after the closing NUL are ignored")
        << (QStringLiteral("A") + nul + QStringLiteral("*.a") + nul + nul + QStringLiteral("B") + nul +
            QStringLiteral("*.b") + nul)
        << QList<P>{{QStringLiteral("A"), QStringLiteral("*.a")}};
    QTest::newRow("empty") << QString() << QList<P>{};
}

void TestPickers::parseFilter()
{
    QFETCH(QString, filter);
    QFETCH(QList<Pickers::FilterPair>, pairs);
    QCOMPARE(Pickers::parseFilter(filter), pairs);
}

void TestPickers::filterText_roundTrips()
{
    const QList<Pickers::FilterPair> pairs{{QStringLiteral("ビットマップ(*.bmp)"), QStringLiteral("*.bmp")},
                                           {QStringLiteral("GIF画像(*.gif)"), QStringLiteral("*.gif")}};
    const QString text = Pickers::filterText(pairs);
    QVERIFY(text.endsWith(QString(2, QChar(u'\0'))));
    // Two pairs make four members with a NUL each, and one more NUL closes the list.
    QCOMPARE(text.count(QChar(u'\0')), 5);
    QCOMPARE(Pickers::parseFilter(text), pairs);
}

// Both cases of a pattern are offered so that a file such as パネル.BMP is also found where names are
// compared by case.
void TestPickers::nameFilters_offerBothCasesBesideTheDescription_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pattern named in brackets") << QStringLiteral("ビットマップ(*.bmp)") << QStringLiteral("*.bmp")
                                               << QStringLiteral("ビットマップ(*.bmp *.BMP)");
    // The lower-case form comes first even when the pattern was given in upper case.
    QTest::newRow("upper-case pattern") << QStringLiteral("整理券プラグイン(*.4SP)") << QStringLiteral("*.4SP")
                                        << QStringLiteral("整理券プラグイン(*.4sp *.4SP)");
    // The semicolon separates patterns, and each gets its own pair of cases. With no pattern in
    // the description, the list is added after it in brackets.
    QTest::newRow("bare description") << QStringLiteral("画像") << QStringLiteral("*.jpg;*.jpeg")
                                      << QStringLiteral("画像 (*.jpg *.JPG *.jpeg *.JPEG)");
    // The two cases of * are the same, so it is listed only once.
    QTest::newRow("no letters") << QStringLiteral("すべて") << QStringLiteral("*") << QStringLiteral("すべて (*)");
}

void TestPickers::nameFilters_offerBothCasesBesideTheDescription()
{
    QFETCH(QString, description);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Pickers::nameFilters({{description, pattern}}), QStringList{expected});
}

void TestPickers::colourConversion_isBgr_data()
{
    QTest::addColumn<int>("bgr");
    QTest::addColumn<QColor>("color");
    // Red is the lowest byte: 0xF8 is 248, 0xD2 is 210 and 0x72 is 114.
    QTest::newRow("lit amber") << 0x72D2F8 << QColor(248, 210, 114);
    QTest::newRow("yellow") << 0x00FFFF << QColor(255, 255, 0);
    QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
    QTest::newRow("top byte ignored") << static_cast<int>(0x7F008000) << QColor(0, 128, 0);
}

void TestPickers::colourConversion_isBgr()
{
    QFETCH(int, bgr);
    QFETCH(QColor, color);
    QCOMPARE(OleColor::toQColor(bgr), color);
    // The top byte has no place in the QColor, so the way back gives only the lower three:
    // 0x7F008000 returns as 0x008000.
    QCOMPARE(OleColor::fromQColor(color), bgr & 0xFFFFFF);
}

void TestPickers::dateRecord_holdsYearMonthDayAtTheirPlaces()
{
    static_assert(sizeof(DateRecord) == 16);
    const DateRecord r = Pickers::dateRecord(QDate(2008, 1, 14));
    // Read as raw bytes, low byte first, because the position of the fields is what is being
    // checked; comparing them by name would pass in any order.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    QCOMPARE(bytes[0] | (bytes[1] << 8), 2008);
    QCOMPARE(bytes[2] | (bytes[3] << 8), 1);
    QCOMPARE(bytes[4] | (bytes[5] << 8), 1); // a Monday
    QCOMPARE(bytes[6] | (bytes[7] << 8), 14);
    for (int i = 8; i < 16; ++i)
        QCOMPARE(int(bytes[i]), 0);
    QCOMPARE(Pickers::recordDate(r), QDate(2008, 1, 14));
    // QDate numbers Sunday 7, whereas the record counts from Sunday as 0, so this is the day on
    // which a plain copy of the number would be wrong.
    QCOMPARE(Pickers::dateRecord(QDate(2008, 1, 13)).DayOfWeek, int16_t(0)); // Sunday
    // A zeroed record has month 0 and day 0, which is no date; the date dialog takes such a record
    // as having none to show.
    QVERIFY(!Pickers::recordDate(DateRecord{}).isValid());
}

void TestPickers::seam_colourConfirmCancelAndCustomTable()
{
    QWidget owner;
    CustomColors custom = sequence(0x000001);
    const CustomColors given = custom;
    const CustomColors changed = sequence(0x101010);

    // Answers are used up in the order they are queued. The first confirms a colour and brings no
    // table; the second has no colour, which means cancel, but does bring a table.
    Pickers::setNextColor(0x123456);
    Pickers::setNextColor(std::nullopt, changed);
    int32_t color = 0x808080;
    QCOMPARE(Kx3ChooseColor(&owner, color, custom), 1);
    QCOMPARE(color, 0x123456);
    // An answer without a table leaves the caller's entries as they were.
    QCOMPARE(custom, given);

    QCOMPARE(Kx3ChooseColor(&owner, color, custom), 0);
    QCOMPARE(color, 0x123456);
    QCOMPARE(custom, changed); // the table may change on a cancel too

    QCOMPARE(Pickers::requests().size(), 2);
    const Pickers::Request& first = Pickers::requests().at(0);
    QCOMPARE(first.kind, Pickers::Kind::Color);
    QCOMPARE(first.owner, &owner);
    // The request keeps the values as they were at the call: the caller's colour and table have
    // both changed since.
    QCOMPARE(first.color, 0x808080);
    QCOMPARE(first.customColors, given);
    // The colour goes in and out through the same variable, so the second call starts from the
    // first one's answer.
    QCOMPARE(Pickers::requests().at(1).color, 0x123456);
}

void TestPickers::seam_fileFolderAndDateAnswers()
{
    QWidget owner;
    // The three answers are queued together before any picker is called, and each picker takes the
    // one of its own kind. The paths are handed back as given; this test creates neither of them.
    Pickers::setNextFileName(QStringLiteral("/tmp/チャイム.wav"));
    Pickers::setNextFolder(QStringLiteral("/data/運賃"));
    Pickers::setNextDate(QDate(2010, 12, 5));

    const QString filter = Pickers::filterText({{QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("*.wav")}});
    QCOMPARE(Kx3FileDlg(&owner, 0, filter, QStringLiteral("a.wav"), QStringLiteral("サウンドの選択")),
             QStringLiteral("/tmp/チャイム.wav"));
    QCOMPARE(Kx3FolderDlg(&owner, QStringLiteral("フォルダーを選択してください")), QStringLiteral("/data/運賃"));
    DateRecord date{};
    QCOMPARE(Call_dlg111(&owner, date), 1);
    QCOMPARE(Pickers::recordDate(date), QDate(2010, 12, 5));

    const QList<Pickers::Request>& asked = Pickers::requests();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].kind, Pickers::Kind::File);
    QCOMPARE(asked[0].title, QStringLiteral("サウンドの選択"));
    QCOMPARE(asked[0].initialFile, QStringLiteral("a.wav"));
    // The request holds the filter already split into pairs, not the text with its NULs.
    QCOMPARE(asked[0].filters, Pickers::parseFilter(filter));
    QCOMPARE(asked[1].kind, Pickers::Kind::Folder);
    QCOMPARE(asked[1].title, QStringLiteral("フォルダーを選択してください"));
    QCOMPARE(asked[2].kind, Pickers::Kind::Date);
    QCOMPARE(asked[2].owner, &owner);
}

void TestPickers::seam_emptyQueueCancels()
{
    // Test mode with nothing queued: the pickers answer as if cancelled instead of opening a
    // dialog that nobody would close.
    Pickers::beginTestMode();
    int32_t color = 0x111111;
    CustomColors custom = sequence(5);
    const CustomColors before = custom;
    QCOMPARE(Kx3ChooseColor(nullptr, color, custom), 0);
    QCOMPARE(color, 0x111111);
    QCOMPARE(custom, before);
    QVERIFY(Kx3FileDlg(nullptr, 0, QString(), QString(), QString()).isEmpty());
    QVERIFY(Kx3FolderDlg(nullptr, QString()).isEmpty());
    // Starts from a real date, since a zeroed record could not show whether the cancel had cleared
    // it.
    DateRecord date = Pickers::dateRecord(QDate(2001, 2, 3));
    QCOMPARE(Call_dlg111(nullptr, date), 0);
    QCOMPARE(Pickers::recordDate(date), QDate(2001, 2, 3));
    // A cancelled call is recorded too: colour, file, folder and date make four.
    QCOMPARE(Pickers::requests().size(), 4);
}

void TestPickers::realColourDialog_carriesSixteenCustomColoursAndKeepsTheSeventeenth()
{
    // Qt's dialog has 16 places for custom colours, while the table has an entry at index 16 as
    // well. That entry cannot pass through the dialog and must come back untouched.
    QCOMPARE(QColorDialog::customCount(), 16);
    CustomColors custom = sequence(0x000010);
    const int32_t seventeenth = custom[16];
    int32_t color = 0x72D2F8;
    onNextModal<QColorDialog>([](QColorDialog* dialog) {
        // The dialog opens on the colour handed in and shows the table's entries.
        QCOMPARE(dialog->currentColor(), QColor(248, 210, 114));
        // Entry 3 of the table is 0x030313, so the entries must have been put into Qt's custom
        // colours before the dialog's loop started.
        QCOMPARE(QColorDialog::customColor(3), OleColor::toQColor(0x000010 + 3 * 0x010101));
        // Custom colours belong to QColorDialog as a whole, not to one dialog. Changing place 0
        // stands for the user's edit, which has to come back in custom[0].
        QColorDialog::setCustomColor(0, QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    QCOMPARE(Kx3ChooseColor(nullptr, color, custom), 1);
    // QColor(10, 20, 30) with blue on top: 30 is 0x1E, 20 is 0x14 and 10 is 0x0A.
    QCOMPARE(color, 0x1E140A);
    QCOMPARE(custom[0], 0x030201);
    QCOMPARE(custom[15], 0x000010 + 15 * 0x010101);
    QCOMPARE(custom[16], seventeenth);
}

void TestPickers::realColourDialog_cancelKeepsTheColour()
{
    CustomColors custom{};
    int32_t color = 0x00FFFF;
    onNextModal<QColorDialog>([](QColorDialog* dialog) {
        // A new colour is picked before the cancel, so a picker that copied the dialog's colour
        // regardless of its result would fail here.
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->reject();
    });
    QCOMPARE(Kx3ChooseColor(nullptr, color, custom), 0);
    QCOMPARE(color, 0x00FFFF);
}

void TestPickers::realFileDialog_returnsTheChosenFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("パネル.BMP"));
    QFile file(path);
    // The file has to exist, as the dialog is in ExistingFile mode and would not accept a missing
    // name. Its upper-case ending matches the second half of the first name filter.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QString filter = Pickers::filterText({{QStringLiteral("ビットマップ(*.bmp)"), QStringLiteral("*.bmp")},
                                                {QStringLiteral("GIF画像(*.gif)"), QStringLiteral("*.gif")}});
    onNextModal<QFileDialog>([path](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("パネル画像の選択"));
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{QStringLiteral("ビットマップ(*.bmp *.BMP)"), QStringLiteral("GIF画像(*.gif *.GIF)")}));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(path);
        // The cast is needed because accept() is protected in QFileDialog but public in QDialog;
        // the call is virtual, so QFileDialog's version still runs.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept checks the choice
    });
    QCOMPARE(Kx3FileDlg(nullptr, 0, filter, QString(), QStringLiteral("パネル画像の選択")), path);

    // onNextModal serves one dialog only, so the second call needs its own. A cancel gives an
    // empty string.
    onNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(Kx3FileDlg(nullptr, 0, filter, QString(), QStringLiteral("パネル画像の選択")).isEmpty());
}

void TestPickers::realFolderDialog_returnsTheChosenFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Taking dir by reference is fine here, as the action runs inside the picker call below, while
    // dir still exists.
    onNextModal<QFileDialog>([&dir](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("フォルダーを選択してください"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.path());
        static_cast<QDialog*>(dialog)->accept();
    });
    // Compared as QDir, so that two spellings of the same folder, such as one with a closing
    // slash, count as equal.
    QCOMPARE(QDir(Kx3FolderDlg(nullptr, QStringLiteral("フォルダーを選択してください"))), QDir(dir.path()));
}

void TestPickers::realDateDialog_fillsTheRecord()
{
    onNextModal<Pickers::DatePickerDialog>([](Pickers::DatePickerDialog* dialog) {
        // A zeroed record opens the calendar on today.
        QCOMPARE(dialog->selectedDate(), QDate::currentDate());
        // Moves the calendar off today, so the record below can only have been filled from the
        // selection.
        dialog->calendar()->setSelectedDate(QDate(2008, 1, 14));
        dialog->accept();
    });
    DateRecord date{};
    QCOMPARE(Call_dlg111(nullptr, date), 1);
    QCOMPARE(date.Year, int16_t(2008));
    QCOMPARE(date.Month, int16_t(1));
    QCOMPARE(date.Day, int16_t(14));
}

void TestPickers::realDateDialog_cancelLeavesTheRecord()
{
    onNextModal<Pickers::DatePickerDialog>([](Pickers::DatePickerDialog* dialog) {
        // A record that holds a valid date opens the calendar on that date and not on today.
        QCOMPARE(dialog->selectedDate(), QDate(1999, 12, 31));
        dialog->calendar()->setSelectedDate(QDate(2008, 1, 14));
        dialog->reject();
    });
    // The selection made in the dialog differs from this date, so the last check shows that
    // nothing was written back on cancel.
    DateRecord date = Pickers::dateRecord(QDate(1999, 12, 31));
    QCOMPARE(Call_dlg111(nullptr, date), 0);
    QCOMPARE(Pickers::recordDate(date), QDate(1999, 12, 31));
}

// The dialogs are widgets and need a QApplication, which this macro creates; the guiless one would
// not do.
QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
