// SPDX-License-Identifier: MIT
// The page "整理券プレビュー": the capability lines, SetPlgin, choosing and clearing a plug-in through
// the picker seam, and the panel's copy menu over the preview picture.
#include "settings/seiriken_preview.h"

#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/pickers.h"
#include "platform/plugin/plugin_entries.h"
#include "settings/options.h"
#include "tests/support/write_targets.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Runs the plug-in page of the options dialog and its preview panel against the demo plug-ins,
// comparing the page and panel before and after. init() gives every test a fresh dialog, a bare
// widget as the preview box and a combo box for the company names, and links them through one
// SeirikenPreview. Tests that choose a file queue the picker's answer first, call the handler or
// click the button, then read back the requests and message boxes recorded. The last tests cover
// the copy menu, which takes its picture from a callback. The metatype declaration lets a whole
// PlgInfo travel as a test data column.
Q_DECLARE_METATYPE(PlgInfo)

namespace {

// Joins the source folder macro and "/plugins/" at compile time and appends the file name, so
// demo("kario_simple.4SP") is an absolute or relative path exactly as the build defines the macro.
// Nothing here checks that the file exists.
QString demo(const QString& file)
{
    return QStringLiteral(KARIO_DEMO_SOURCE_DIR "/plugins/") + file;
}

// Collects the texts in row order, so one comparison checks count, order and wording together; an
// empty list gives an empty QStringList.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// Same for a combo box. The current selection is not part of the result and has to be checked
// through currentIndex().
QStringList items(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->itemText(i));
    return out;
}

// Varies just the three fields that decide which lines appear. The rest is fixed so that a mix-up
// shows: the four printing flags alternate 1, 0, 1, 0, and the limits 250, 3 and 96 differ from
// one another.
PlgInfo record(int canBarcode, int routeMode, int corpCount)
{
    PlgInfo info;
    info.Width = 216;
    info.Height = 112;
    info.CanDate = 1;
    info.CanTime = 0;
    info.CanRouteNo = 1;
    info.CanStopName = 0;
    info.CanBarcode = canBarcode;
    info.BarcodeCount = 2;
    info.RouteMax = 250;
    info.BarcodeRouteMode = routeMode;
    info.StopFrom = 3;
    info.StopTo = 96;
    info.CorpCount = corpCount;
    return info;
}

// The ten lines expected for kario_standard.4SP, in display order. The last line has no space
// between the colon and the arrow, unlike the others, and the comparison is exact.
const QStringList kStandardLines{
    u"日付の印字 ---> 可能"_s,
    u"時刻の印字 ---> 可能"_s,
    u"系統番号の印字 ---> 可能"_s,
    u"停名の印字 ---> 可能"_s,
    u"バーコード印字 ---> 可能"_s,
    u"バーコード本数 ---> 1"_s,
    u"バーコード系統方式 ---> 系統番号＋往復フラグ"_s,
    u"設定可能な系統範囲 ---> 1 ～ 9999"_s,
    u"停留所認識範囲 ---> 1 ～ 999"_s,
    u"社名切り替え:---> 可能"_s,
};
// The company names of the same plug-in, in the order in which the combo box must list them.
const QStringList kCompanies{u"カリオ交通"_s, u"みなと市営バス"_s, u"さくら観光バス"_s};

} // namespace

class TestSeirikenPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void propertyLines_describeTheRecord_data();
    void propertyLines_describeTheRecord();

    void setPlgin_fillsThePageAndThePanel_data();
    void setPlgin_fillsThePageAndThePanel();
    void setPlgin_noPlugin_answers0AndChangesNothing_data();
    void setPlgin_noPlugin_answers0AndChangesNothing();
    void setPlgin_beforeTheDialog_fillsThePanelNowAndThePageWhenAttached();

    void command1_takesTheChosenPlugin();
    void command1_pluginWithoutCompanies_leavesTheListEmpty();
    void command1_cancelled_changesNothingAndSaysNothing();
    void command1_notAPlugin_reportsAndChangesNothing_data();
    void command1_notAPlugin_reportsAndChangesNothing();
    void command11_forgetsThePluginOnThePageOnly();
    void buttons_runTheirHandlers();
    void preview_ofTheChosenPlugin_fitsTheBox();

    void mouseDown_rightButtonOnly_popsUpTheMenu_data();
    void mouseDown_rightButtonOnly_popsUpTheMenu();
    void copy_putsThePictureOnTheClipboard();
    void copy_beforeAnyDrawing_isAWhitePicture();

private:
    /// A page and a panel that already show another plug-in.
    void fillBefore();
    // Valid only after fillBefore() and while the box still has its size from init().
    void verifyUnchanged();

    QTemporaryDir m_dir;
    // The preview is declared last and works on the three objects above it, so it is also the
    // first to be destroyed.
    std::unique_ptr<frmOption> m_dlg;
    std::unique_ptr<QWidget> m_box;
    std::unique_ptr<QComboBox> m_combo;
    std::unique_ptr<SeirikenPreview> m_preview;
};

// Qt Test calls this before every row of a data-driven test, not just once per function, so no row
// inherits widgets from the one before.
void TestSeirikenPreview::init()
{
    Pickers::beginTestMode();
    MsgBox::beginTestMode();
    m_dlg = std::make_unique<frmOption>();
    // The preview box as the panel is designed: 3300 × 1395 twips.
    m_box = std::make_unique<QWidget>();
    // At 15 twips per pixel, 3300 / 15 = 220 and 1395 / 15 = 93.
    m_box->resize(220, 93);
    m_combo = std::make_unique<QComboBox>();
    m_preview = std::make_unique<SeirikenPreview>(*m_dlg);
    // Raw pointers are handed over; the fixture keeps ownership, so the box and combo must outlive
    // the preview.
    m_preview->setPanel(m_box.get(), m_combo.get());
}

// Takes the objects down in the reverse order of init(), the preview before the widgets it points
// to. Qt Test calls this after a failed row as well.
void TestSeirikenPreview::cleanup()
{
    m_preview.reset();
    m_combo.reset();
    m_box.reset();
    m_dlg.reset();
    DialogSeam::resetAll();
}

// The texts occur in neither demo plug-in's expected output, so both a wrongly kept and a wrongly
// replaced value can be told apart. The path need not exist, as it is only text in the field.
void TestSeirikenPreview::fillBefore()
{
    m_dlg->txtSeiriPlgDir().setText(u"/old/ticket.4SP"_s);
    m_dlg->List1().addItem(u"前のプロパティ"_s);
    m_dlg->txtPlginComment().setPlainText(u"前の特記事項"_s);
    m_combo->addItems({u"前の社名"_s});
}

// A failing QCOMPARE returns from this helper alone: the test is marked as failed, but the calling
// function carries on. The size check has force because 220 × 93 differs from both demo tickets,
// 216 × 112 and 200 × 112.
void TestSeirikenPreview::verifyUnchanged()
{
    QCOMPARE(m_dlg->txtSeiriPlgDir().text(), u"/old/ticket.4SP"_s);
    QCOMPARE(items(&m_dlg->List1()), QStringList{u"前のプロパティ"_s});
    QCOMPARE(m_dlg->txtPlginComment().toPlainText(), u"前の特記事項"_s);
    QCOMPARE(items(m_combo.get()), QStringList{u"前の社名"_s});
    QCOMPARE(m_box->size(), QSize(220, 93));
}

void TestSeirikenPreview::propertyLines_describeTheRecord_data()
{
    QTest::addColumn<PlgInfo>("info");
    QTest::addColumn<QStringList>("lines");
    const QString yes = u"---> 可能"_s;
    const QString no = u"---> 不可"_s;
    // Follows the fixed flags of record(): date 1, time 0, route number 1, stop name 0 give yes,
    // no, yes, no. These four lines open every expected list.
    const QStringList printing{u"日付の印字 "_s + yes, u"時刻の印字 "_s + no, u"系統番号の印字 "_s + yes,
                               u"停名の印字 "_s + no};

    // Without a barcode the lines for count, route mode, route range and stop range drop out,
    // leaving 4 + 2 = 6.
    QTest::newRow("no barcode: six lines")
        << record(0, 0, 0) << printing + QStringList{u"バーコード印字 "_s + no, u"社名切り替え:"_s + no};
    // With CanBarcode at 1 the four detail lines come in: 4 + 6 = 10. The ranges show RouteMax as
    // "1 ～ 250" and StopFrom and StopTo as "3 ～ 96".
    QTest::newRow("barcode of route and round trip: ten lines")
        << record(1, 0, 1)
        << printing + QStringList{u"バーコード印字 "_s + yes,
                                  u"バーコード本数 ---> 2"_s,
                                  u"バーコード系統方式 ---> 系統番号＋往復フラグ"_s,
                                  u"設定可能な系統範囲 ---> 1 ～ 250"_s,
                                  u"停留所認識範囲 ---> 3 ～ 96"_s,
                                  u"社名切り替え:"_s + yes};
    // Route mode 1 changes the wording of one line. A company count of 3 reads as yes just like 1,
    // so that field is treated as a count and not as a flag.
    QTest::newRow("barcode of a serial number")
        << record(1, 1, 3)
        << printing + QStringList{u"バーコード印字 "_s + yes,          u"バーコード本数 ---> 2"_s,
                                  u"バーコード系統方式 ---> 連番式"_s, u"設定可能な系統範囲 ---> 1 ～ 250"_s,
                                  u"停留所認識範囲 ---> 3 ～ 96"_s,    u"社名切り替え:"_s + yes};
    // Only 1 means yes; a record is the library's and may hold anything.
    QTest::newRow("flags other than 1") << record(2, 0, 0)
                                        << printing + QStringList{u"バーコード印字 "_s + no, u"社名切り替え:"_s + no};
}

void TestSeirikenPreview::propertyLines_describeTheRecord()
{
    QFETCH(PlgInfo, info);
    QFETCH(QStringList, lines);
    // The lines come from the record alone; no dialog or file takes part.
    QCOMPARE(SeirikenPreviewLogic::propertyLines(info), lines);
}

void TestSeirikenPreview::setPlgin_fillsThePageAndThePanel_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("companies");

    // SetPlgin adds to the combo box without clearing it: the old name stays in front and the
    // three new ones follow, four entries in all. The property list, in contrast, is replaced.
    QTest::newRow("standard") << u"kario_standard.4SP"_s << kStandardLines << QSize(216, 112)
                              << QStringList{u"前の社名"_s} + kCompanies;
    // Without company names the panel's list is left alone.
    QTest::newRow("simple") << u"kario_simple.4SP"_s
                            << QStringList{u"日付の印字 ---> 可能"_s,     u"時刻の印字 ---> 不可"_s,
                                           u"系統番号の印字 ---> 可能"_s, u"停名の印字 ---> 可能"_s,
                                           u"バーコード印字 ---> 不可"_s, u"社名切り替え:---> 不可"_s}
                            << QSize(200, 112) << QStringList{u"前の社名"_s};
}

void TestSeirikenPreview::setPlgin_fillsThePageAndThePanel()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(QSize, size);
    QFETCH(QStringList, companies);
    fillBefore();
    // 2 is the answer for a plug-in that was taken; the rejected paths further down answer 0.
    QCOMPARE(m_preview->SetPlgin(demo(file)), 2);
    QCOMPARE(items(&m_dlg->List1()), lines);
    // Just the start of the remarks is compared, so the demo plug-in's text may change after its
    // first word.
    QVERIFY(m_dlg->txtPlginComment().toPlainText().startsWith(u"カリオ"_s));
    QCOMPARE(m_box->size(), size);
    QCOMPARE(items(m_combo.get()), companies);
    // The path is the caller's to keep.
    QCOMPARE(m_dlg->txtSeiriPlgDir().text(), u"/old/ticket.4SP"_s);
    QVERIFY(MsgBox::shown().isEmpty());
}

void TestSeirikenPreview::setPlgin_beforeTheDialog_fillsThePanelNowAndThePageWhenAttached()
{
    fillBefore();
    // Built without a dialog, so SetPlgin has a panel to fill but no page yet; the page's part has
    // to wait for attach().
    SeirikenPreview early;
    early.setPanel(m_box.get(), m_combo.get());
    QCOMPARE(early.SetPlgin(demo(u"kario_standard.4SP"_s)), 2);
    // The panel's parts at once; the page is not there yet.
    QVERIFY(items(m_combo.get()).size() > 1);
    QCOMPARE(items(&m_dlg->List1()), QStringList{u"前のプロパティ"_s});
    // A later plug-in that cannot be taken changes nothing, for the page either.
    QCOMPARE(early.SetPlgin(u"/nonexistent/ticket.4SP"_s), 0);

    // Attaching must show the last plug-in that was taken, the standard one, and not the failed
    // attempt after it.
    early.attach(*m_dlg);
    PlgInfo taken{};
    // Reads the record again to work out the expected lines independently of what the preview
    // kept; a non-zero answer means that it was read.
    QVERIFY(KX4_GetPlgInfo(demo(u"kario_standard.4SP"_s), taken) != 0);
    QCOMPARE(items(&m_dlg->List1()), SeirikenPreviewLogic::propertyLines(taken));
    QVERIFY(m_dlg->txtPlginComment().toPlainText().startsWith(u"カリオ"_s));
    QCOMPARE(m_dlg->txtSeiriPlgDir().text(), u"/old/ticket.4SP"_s);
    QVERIFY(MsgBox::shown().isEmpty());
}

// The rows cover no path, a path to nothing, something that is not a file, a file of another kind,
// and a device that yields bytes without end, where a read up to the end of the file would not
// return.
void TestSeirikenPreview::setPlgin_noPlugin_answers0AndChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty path") << QString();
    QTest::newRow("missing file") << u"/nonexistent/ticket.4SP"_s;
    QTest::newRow("a folder") << QStringLiteral(KARIO_DEMO_SOURCE_DIR "/plugins");
    QTest::newRow("a fare file") << QStringLiteral(KARIO_DEMO_SOURCE_DIR "/fares/1.csv");
    QTest::newRow("/dev/zero") << u"/dev/zero"_s;
}

void TestSeirikenPreview::setPlgin_noPlugin_answers0AndChangesNothing()
{
    QFETCH(QString, path);
    fillBefore();
    // The same kind of rejection is silent here but brings up a message box in Command1_Click, so
    // the report belongs to the button and not to SetPlgin.
    QCOMPARE(m_preview->SetPlgin(path), 0);
    verifyUnchanged();
    // At startup a stored plug-in that is gone shows nothing.
    QVERIFY(MsgBox::shown().isEmpty());
}

void TestSeirikenPreview::command1_takesTheChosenPlugin()
{
    // An entry to be removed: choosing through the button replaces the company list, while a
    // direct SetPlgin call appends to it.
    m_combo->addItem(u"前の社名"_s);
    const QString path = demo(u"kario_standard.4SP"_s);
    // The answer has to be queued before the handler runs, as the handler asks the picker at once.
    Pickers::setNextFileName(path);
    m_preview->Command1_Click();

    QCOMPARE(Pickers::requests().size(), 1);
    const Pickers::Request& asked = Pickers::requests().constFirst();
    QCOMPARE(asked.kind, Pickers::Kind::File);
    QCOMPARE(asked.owner, m_dlg.get());
    QCOMPARE(asked.flags, 0);
    QCOMPARE(asked.title, u"プラグインの選択"_s);
    // The picker opens without a suggested file.
    QVERIFY(asked.initialFile.isEmpty());
    QCOMPARE(asked.filters, (QList<Pickers::FilterPair>{{u"整理券プラグイン(*.4SP)"_s, u"*.4SP"_s}}));

    QCOMPARE(m_dlg->txtSeiriPlgDir().text(), path);
    QCOMPARE(items(&m_dlg->List1()), kStandardLines);
    QCOMPARE(items(m_combo.get()), kCompanies);
    QCOMPARE(m_box->size(), QSize(216, 112));
    QVERIFY(MsgBox::shown().isEmpty());
}

// The first choice leaves three companies in the combo box, so the second one proves that the list
// is cleared even when the new plug-in has no names to put there. An empty QComboBox has the
// current index -1.
void TestSeirikenPreview::command1_pluginWithoutCompanies_leavesTheListEmpty()
{
    Pickers::setNextFileName(demo(u"kario_standard.4SP"_s));
    m_preview->Command1_Click();
    Pickers::setNextFileName(demo(u"kario_simple.4SP"_s));
    m_preview->Command1_Click();
    QCOMPARE(m_dlg->txtSeiriPlgDir().text(), demo(u"kario_simple.4SP"_s));
    QCOMPARE(m_combo->count(), 0);
    QCOMPARE(m_combo->currentIndex(), -1);
}

void TestSeirikenPreview::command1_cancelled_changesNothingAndSaysNothing()
{
    fillBefore();
    // A null string is the picker's answer for a cancelled dialog. The request count afterwards
    // shows that the handler did ask, so the unchanged page is not due to an early return.
    Pickers::setNextFileName(QString());
    m_preview->Command1_Click();
    QCOMPARE(Pickers::requests().size(), 1);
    verifyUnchanged();
    QVERIFY(MsgBox::shown().isEmpty());
}

void TestSeirikenPreview::command1_notAPlugin_reportsAndChangesNothing_data()
{
    using WriteTargets::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    // Well-formed JSON whose "info" is a number instead of an object, so checking the syntax alone
    // would not reject it.
    QTest::newRow("malformed") << QByteArray("{\"format\": \"kario-ticket-plugin\", \"version\": 1, \"info\": 5}")
                               << Kind::RegularFile;
    // The length is passed explicitly because the data starts with a zero byte; without it
    // QByteArray would stop there and the row would repeat the empty one.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe", 4) << Kind::RegularFile;
    QTest::newRow("empty") << QByteArray() << Kind::RegularFile;
    // What is no file at all gets the same answer.
    QTest::newRow("a folder") << QByteArray() << Kind::Folder;
    QTest::newRow("a FIFO") << QByteArray() << Kind::Fifo;
    QTest::newRow("a character device") << QByteArray() << Kind::CharDevice;
    QTest::newRow("a symlink to a device") << QByteArray() << Kind::LinkToDevice;
}

void TestSeirikenPreview::command1_notAPlugin_reportsAndChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(WriteTargets::Kind, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(u"bad.4SP"_s);
    if (kind == WriteTargets::Kind::RegularFile) {
        // The file object lives in this block, so it is closed and its buffer written out before
        // the handler reads the path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    } else {
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), u"bad.4SP"_s, kind);
        // Uses the path reported by the target; the bytes column plays no part for these kinds.
        path = target.path;
    }
    fillBefore();
    Pickers::setNextFileName(path);
    m_preview->Command1_Click();

    // One box, not two: the failure is reported once, with the dialog as its owner.
    QCOMPARE(MsgBox::shown().size(), 1);
    const MsgBox::Request& box = MsgBox::shown().constFirst();
    QCOMPARE(box.owner, m_dlg.get());
    QCOMPARE(box.text, u"指定したファイルはプラグインでないか、内容が不正です"_s);
    QCOMPARE(box.caption, u"プラグインロードエラー"_s);
    QCOMPARE(box.icon, MsgBox::Icon::Critical);
    QCOMPARE(box.buttons, MsgBox::Buttons::Ok);
    // The plug-in in use keeps its company list too.
    verifyUnchanged();
}

// Clearing empties the path, the property lines and the remarks, but the panel keeps the three
// companies and the 216 × 112 box of the plug-in last shown.
void TestSeirikenPreview::command11_forgetsThePluginOnThePageOnly()
{
    Pickers::setNextFileName(demo(u"kario_standard.4SP"_s));
    m_preview->Command1_Click();
    m_preview->Command11_Click();
    QVERIFY(m_dlg->txtSeiriPlgDir().text().isEmpty());
    QCOMPARE(m_dlg->List1().count(), 0);
    QVERIFY(m_dlg->txtPlginComment().toPlainText().isEmpty());
    QCOMPARE(items(m_combo.get()), kCompanies);
    QCOMPARE(m_box->size(), QSize(216, 112));
}

void TestSeirikenPreview::buttons_runTheirHandlers()
{
    // The buttons sit in the plug-in frame, which is usable while the preview is switched on.
    m_dlg->chkUseSeiriPrev().setValue(1);
    Pickers::setNextFileName(demo(u"kario_simple.4SP"_s));
    m_dlg->Command1().click();
    QCOMPARE(m_dlg->txtSeiriPlgDir().text(), demo(u"kario_simple.4SP"_s));
    QCOMPARE(m_dlg->List1().count(), 6);
    m_dlg->Command11().click();
    QVERIFY(m_dlg->txtSeiriPlgDir().text().isEmpty());
    QCOMPARE(m_dlg->List1().count(), 0);
}

void TestSeirikenPreview::preview_ofTheChosenPlugin_fitsTheBox()
{
    Pickers::setNextFileName(demo(u"kario_standard.4SP"_s));
    m_preview->Command1_Click();
    // Taken after the choice, when the box already has the ticket's size. Had it stayed 220 pixels
    // wide, the 216-pixel ticket would leave the right-hand corners white.
    QImage surface(m_box->size(), QImage::Format_RGB32);
    surface.fill(Qt::white);
    KX4_DrawSeiriken(m_dlg->txtSeiriPlgDir().text(), &surface, u"県立中央病院前"_s, u"01-14-2008"_s, u"10:20:30"_s, 1,
                     5, 5, int16_t(m_combo->currentIndex()));
    // The frame's four corners are all in the box: the whole ticket shows.
    const QRgb frame = qRgb(0, 0, 0);
    // pixel() on an RGB32 image reports full opacity and so does qRgb(), so the values can be
    // compared directly.
    QCOMPARE(surface.pixel(0, 0), frame);
    QCOMPARE(surface.pixel(surface.width() - 1, 0), frame);
    QCOMPARE(surface.pixel(0, surface.height() - 1), frame);
    QCOMPARE(surface.pixel(surface.width() - 1, surface.height() - 1), frame);
}

void TestSeirikenPreview::mouseDown_rightButtonOnly_popsUpTheMenu_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("popsUp");
    QTest::newRow("right") << Qt::RightButton << true;
    QTest::newRow("left") << Qt::LeftButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
}

void TestSeirikenPreview::mouseDown_rightButtonOnly_popsUpTheMenu()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, popsUp);
    m_box->show();
    // The picture callback may return a null image because nothing is copied in this test.
    SeirikenCopyMenu menu(m_box.get(), [] { return QImage(); });
    QCOMPARE(menu.MnuHide()->actions(), QList<QAction*>{menu.MnuHideCopy()});
    QCOMPARE(menu.MnuHideCopy()->text(), u"コピー(&C)"_s);
    QTest::mousePress(m_box.get(), button, {}, QPoint(10, 10));
    // Checked right after the press, with no release, so the menu has to open on the press itself
    // and without blocking the caller.
    QCOMPARE(menu.MnuHide()->isVisible(), popsUp);
    menu.MnuHide()->hide();
}

void TestSeirikenPreview::copy_putsThePictureOnTheClipboard()
{
    QImage picture(m_box->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    KX4_DrawSeiriken(demo(u"kario_standard.4SP"_s), &picture, u"駅前"_s, u"01-14-2008"_s, u"10:20:30"_s, 1, 1, 1, 0);
    // The lambda holds a reference, so the picture has to outlive the menu; it is declared first
    // for that.
    SeirikenCopyMenu menu(m_box.get(), [&picture] { return picture; });
    // Old text on the clipboard makes the hasText() check below meaningful: the copy must replace
    // the content and not add to it.
    QGuiApplication::clipboard()->setText(u"前の内容"_s);
    menu.MnuHideCopy()->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(!data->hasText());
    // The clipboard may hand the image back in another format, so it is converted to that of the
    // original before comparing.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);
}

void TestSeirikenPreview::copy_beforeAnyDrawing_isAWhitePicture()
{
    SeirikenCopyMenu menu(m_box.get(), [] { return QImage(); });
    // With no drawing yet the callback returns a null image, and the handler puts a white picture
    // of the box's size, 220 × 93 here, on the clipboard.
    menu.MnuHideCopy_Click();
    QImage white(m_box->size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), white);
}

QTEST_MAIN(TestSeirikenPreview)
#include "test_seiriken_preview.moc"
