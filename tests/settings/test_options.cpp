// SPDX-License-Identifier: MIT
// frmOption: the controls as designed, the load handler, the enabling rules driven by clicks and by
// code, the pickers behind the buttons, and "OK" as the only way out.
#include "platform/dialogs/dialog_seam.h"
#include "platform/gui/ole_color.h"
#include "settings/options.h"

#include "controls/degit.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/pickers.h"
#include "settings/options_layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using OptionControls::CheckBox;
using OptionControls::ColorButton;
using OptionControls::DropDownList;
using OptionControls::OptionButton;
using OptionControls::PushOption;

namespace {

/// The value a control holds as the settings file sees it.
QVariant valueOf(const QWidget* w)
{
    // Integers are widened to int here and below, so the variant has the same type as the int
    // literals in the defaults table.
    if (auto* c = qobject_cast<const CheckBox*>(w))
        return int(c->Value());
    if (auto* o = qobject_cast<const OptionButton*>(w))
        return o->Value();
    if (auto* p = qobject_cast<const PushOption*>(w))
        return p->Value();
    if (auto* l = qobject_cast<const DropDownList*>(w))
        return int(l->ListIndex());
    if (auto* b = qobject_cast<const ColorButton*>(w))
        return int(b->BackColor());
    if (auto* t = qobject_cast<const QLineEdit*>(w))
        return t->text();
    // A widget of another kind gives an invalid variant. The defaults table has no row that
    // expects one, so a control of the wrong kind shows up as a mismatch.
    return {};
}

// A point three pixels inside the right edge at half height: for Check1, 189 by 14 pixels, this is
// (186, 7). Clicking there instead of on the indicator shows that a control reacts over its full
// width.
QPoint farRight(const QWidget* w)
{
    return QPoint(w->width() - 3, w->height() / 2);
}

} // namespace

// Runs each test on a dialog of its own. Qt Test calls init() and cleanup() around every test
// function and, where a slot with the suffix _data supplies rows, around every row, so a test may
// leave the dialog in whatever state it likes. A failed check ends its function at once, which is
// why each test does its set-up before its first comparison of results.
class TestOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void window_isTitledFixedAndHasNoCloseButton();
    void everyControl_standsWhereTheTablePutsIt();
    void controls_asDesigned_data();
    void controls_asDesigned();
    void defaults_asDesigned_data();
    void defaults_asDesigned();
    void captions_fitTheirBoxes();
    void check3Captions_readAroundTheirLists();
    void colourButtons_paintTheirColour();

    void load_fillsTheLists();
    void load_numberingStyles_data();
    void load_numberingStyles();
    void load_setsTodayAndThePreviewDigit();

    void pageSelector_bringsItsPageToTheFront_data();
    void pageSelector_bringsItsPageToTheFront();
    void soundSubPages_switch();

    void check3_enablesItsControls_data();
    void check3_enablesItsControls();
    void check3_byCode_runsOncePerChange();
    void check1_disablesTheTicketNumberFrame_valuesStay();
    void option3_showsThePictureFramesWhileEachIsSet();
    void chkUseSeiriPrev_showsThePluginAndDateFrames();
    void optionButton_clearedByCode_leavesNoneSelected();
    void setters_rejectValuesOutsideTheirRange();
    void accessors_rejectMissingElements();

    void escapeAndWindowClose_leaveTheDialogOpen();
    void ok_appliesOptionsThenHides();
    void ok_isTheOnlyWayOutOfTheModalLoop();

    void folderButton_fillsTheFolderText_data();
    void folderButton_fillsTheFolderText();
    void openFolder_onlyAnExistingDirectory_data();
    void openFolder_onlyAnExistingDirectory();
    void colourButtons_pickThroughTheSharedCustomColours_data();
    void colourButtons_pickThroughTheSharedCustomColours();
    void digitColours_showInThePreviewAtOnce();
    void fileButtons_fillTheirText_data();
    void fileButtons_fillTheirText();
    void dateButton_writesTheFixedDate_data();
    void dateButton_writesTheFixedDate();
    void logic_fixedDateAndFilters();

private:
    // Owns the dialog under test. It is filled by init() and empty again after cleanup(), so
    // pointers to controls must not be kept from one test to the next.
    std::unique_ptr<frmOption> m_dlg;
};

// Builds the dialog without showing it. Tests that need real visibility or mouse input call show()
// themselves; the rest read the state that construction leaves behind.
void TestOptions::init()
{
    // Test mode comes on before the dialog exists. From then on the pickers take their answers
    // from what a test has queued and record each request, so no test waits for a person.
    Pickers::beginTestMode();
    MsgBox::beginTestMode();
    m_dlg = std::make_unique<frmOption>();
}

void TestOptions::cleanup()
{
    // The dialog shows no message of its own.
    QVERIFY(MsgBox::shown().isEmpty());
    // The dialog goes before the seams are reset, so it is destroyed while the test mode it was
    // built under still holds.
    m_dlg.reset();
    DialogSeam::resetAll();
}

void TestOptions::window_isTitledFixedAndHasNoCloseButton()
{
    frmOption& d = *m_dlg;
    QCOMPARE(d.windowTitle(), QStringLiteral("オプション"));
    QCOMPARE(d.size(), QSize(638, 374));
    // Equal minimum and maximum sizes are what makes the window fixed; the size check above alone
    // would pass for a resizable window too.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    const Qt::WindowFlags flags = d.windowFlags();
    // With this hint Qt drops its default title bar buttons and shows just those that are asked
    // for, so the buttons below are absent because no flag requests them.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QCOMPARE(d.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
}

// Compares the built dialog with its own layout table, entry by entry: parent, rectangle, enabled
// state and hidden state. It proves that the builder follows the table, not that the table is
// right; controls_asDesigned() covers that with figures of its own. The dialog is never shown
// here, so hiding is read with isHidden(), since isVisible() would be false for everything.
void TestOptions::everyControl_standsWhereTheTablePutsIt()
{
    using namespace OptionLayout;
    for (const ControlSpec& spec : controls()) {
        const QString key = controlKey(spec.name, spec.index);
        QWidget* w = m_dlg->control(key);
        QVERIFY2(w, qPrintable(key));
        // An empty parent name in the table stands for the dialog itself.
        QWidget* expectedParent =
            spec.parent.isEmpty() ? m_dlg.get() : m_dlg->control(controlKey(spec.parent, spec.parentIndex));
        QVERIFY2(w->parentWidget() == expectedParent, qPrintable(key));
        if (spec.kind != Kind::Degit) // the digit sizes itself from its cells
            QVERIFY2(w->geometry() == pixelRect(spec), qPrintable(key));
        // The control's own setting is compared, not isEnabled(): Qt reports a child of a disabled
        // frame as disabled even if the child was never disabled itself.
        QCOMPARE(OptionControls::ownEnabled(w), !(spec.flags & Disabled));
        // The pages and sound sub-pages not in front are hidden besides.
        if (spec.name != u"Frame1" && spec.name != u"Frame2")
            QVERIFY2(w->isHidden() == bool(spec.flags & Hidden), qPrintable(key));
    }
}

// Each row names a control, its container, its rectangle relative to that container, and its
// caption. An empty container means the dialog, and an empty caption goes with controls that show
// no text.
void TestOptions::controls_asDesigned_data()
{
    // Places (pixels in the container) and captions as designed, for a sample across the pages,
    // independent of the dialog's own table.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");
    // The key doubles as the row name, so a failure names the control. Keys are plain ASCII, which
    // is why fromLatin1 is enough for them, while captions come in as ready QStrings.
    const auto row = [](const char* key, const char* container, QRect place, const QString& caption) {
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromLatin1(container) << place << caption;
    };
    row("Command4", "", {533, 343, 92, 25}, QStringLiteral("OK"));
    row("Option1(0)", "", {6, 3, 83, 56}, QStringLiteral("運賃データと　放送用データ"));
    row("Option1(5)", "", {6, 284, 83, 56}, QStringLiteral("　　整理券　　　プレビュー"));
    row("Frame1(4)", "", {97, 5, 533, 333},
        QStringLiteral("サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）"));
    row("Frame1(5)", "", {97, 5, 533, 333}, QStringLiteral("整理券プレビュー"));
    row("Command10(1)", "Frame1(0)", {35, 169, 295, 26},
        QStringLiteral("上記放送用データの場所をエクスプローラで開く"));
    row("Label3(1)", "Frame1(0)", {19, 125, 251, 20}, QStringLiteral("放送用データ(*****Tp.csv)のあるフォルダー："));
    row("Check1", "Frame1(1)", {19, 21, 189, 14}, QStringLiteral("整理券番号自動表示機能を使用"));
    row("Command5(2)", "Frame3", {150, 97, 64, 18}, QString());
    row("Option3(5)", "Frame6(2)", {110, 15, 125, 13}, QStringLiteral("ユーザーパネル"));
    row("Label5(1)", "Frame1(1)", {18, 288, 498, 35},
        QStringLiteral("※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、はみ出た部分（"
                       "右・下）が切り取られます。"
                       "逆に小さいパネルの場合は左上から表示され、余白部分はグレーになりますのでご注意ください。"));
    row("Check3(0)", "Frame5(1)", {19, 29, 340, 19},
        QStringLiteral("停留所の順番（区間・個数）を、　　　　　　  コマ目に表示する。"));
    row("Check3(1)", "Frame5(1)", {19, 61, 294, 19}, QStringLiteral("整理券番号を、  　　　　　　コマ目に表示する。"));
    row("Check3(2)", "Frame5(1)", {19, 92, 294, 19}, QStringLiteral("系統番号を、  　　　　　　コマ目に表示する。"));
    row("Check3(3)", "Frame5(1)", {19, 126, 361, 19},
        QStringLiteral("データの　　　  　　　　　列目の値を、  　　　　　　コマ目に表示する。"));
    // List 4 stands to the left of list 3 (x is 94 against 218), so along the caption of Check3(3)
    // the indexes run 4, then 3. check3Captions_readAroundTheirLists() depends on this order.
    row("Combo4(4)", "Frame5(1)", {94, 125, 55, 20}, QString());
    row("Combo4(3)", "Frame5(1)", {218, 124, 55, 20}, QString());
    row("Frame12", "Frame1(3)", {22, 158, 499, 136},
        QStringLiteral("「次は」の表示設定(データの最初は「次は」は表示されません)"));
    row("Option2(1)", "Frame2(1)", {11, 85, 489, 30},
        QStringLiteral("運賃データ(*.hy3)の特定の列のデータから判断して、以下の指定したサウンドを鳴らす"
                       "（指定した列のデータの内容が1～3以外の場合はサウンドは鳴りません）"));
    row("Frame2(0)", "Frame1(4)", {12, 102, 515, 195},
        QStringLiteral("放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。"));
    row("cmdSelectSound(10)", "Frame2(1)", {479, 168, 29, 22}, QStringLiteral("..."));
    row("txtSelectSound(6)", "Frame2(0)", {67, 168, 409, 19}, QString());
    row("Option5(0)", "Frame1(4)", {191, 72, 177, 25}, QStringLiteral("放送前のサウンド..."));
    row("Frame10", "Frame1(5)", {10, 36, 516, 176}, QStringLiteral("整理券プラグイン設定"));
    row("Command7", "Frame7", {247, 80, 90, 22}, QStringLiteral("日付選択..."));
}

// Looks the control up by key and compares it with its row. Geometry is relative to the parent
// widget, so the parent is checked first; a right rectangle in a wrong container would mean
// nothing.
void TestOptions::controls_asDesigned()
{
    QFETCH(QString, key);
    QFETCH(QString, container);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QWidget* w = m_dlg->control(key);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), container.isEmpty() ? m_dlg.get() : m_dlg->control(container));
    QCOMPARE(w->geometry(), place);
    // Stays empty for combo boxes and line edits, which match none of the casts below; their rows
    // expect an empty caption.
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        text = g->title();
    else if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    QCOMPARE(text, caption);
}

// Lists the value each control should hold right after construction, in the form that valueOf()
// returns: int for check boxes, list positions and colours, bool for option buttons, QString for
// texts. A row with another type would not compare as meant.
void TestOptions::defaults_asDesigned_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    const auto row = [](const QString& key, const QVariant& value) { QTest::newRow(qPrintable(key)) << key << value; };
    // Builds the key of an array element, for example "Check3" and 4 give "Check3(4)".
    const auto idx = [](const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); };
    row(QStringLiteral("Check1"), 1);
    row(QStringLiteral("Check2"), 0);
    row(QStringLiteral("Check4"), 0);
    row(QStringLiteral("Check5"), 0);
    row(QStringLiteral("chkUseSeiriPrev"), 0);
    for (int i = 0; i <= 4; ++i)
        row(idx("Check3", i), 0);
    // Option buttons: the selected member of each group.
    for (int i : {0, 7, 3, 4})
        row(idx("Option3", i), true);
    // Four of the eight Option3 buttons are set at once, because the index run is spread over
    // several groups. Exclusion holds inside a group, not over the whole array.
    for (int i : {1, 6, 2, 5})
        row(idx("Option3", i), false);
    row(idx("Option6", 0), false);
    row(idx("Option6", 1), true);
    row(idx("Option7", 0), true);
    row(idx("Option7", 1), false);
    // Elements 0 and 1 exclude each other, and so do 2 and 3, so two of the four are set.
    row(idx("Option2", 0), true);
    row(idx("Option2", 1), false);
    row(idx("Option2", 2), true);
    row(idx("Option2", 3), false);
    row(idx("Option4", 0), true);
    row(idx("Option4", 1), false);
    row(idx("Option4", 2), false);
    row(idx("Option1", 0), true);
    row(idx("Option1", 3), false);
    row(idx("Option5", 1), true);
    row(idx("Option5", 0), false);
    // Colours: the dialog's design values (the model's defaults set Command5 at startup).
    row(idx("Command5", 0), 0x008000);
    row(idx("Command5", 1), 0x00C000);
    row(idx("Command5", 2), 0xC0FFC0);
    row(idx("Command8", 0), 0x808080);
    row(idx("Command8", 1), 0x969696);
    // Colours are OLE values with red in the lowest byte: 0x72D2F8 is red F8, green D2, blue 72.
    // Read as ordinary RGB, red and blue would change places.
    row(idx("Command8", 2), 0x72D2F8);
    row(idx("Command9", 0), 0x808080);
    row(idx("Command9", 1), 0x00FFFF);
    row(idx("Command9", 2), 0x00FFFF);
    // Lists after the load handler; the stop-name lists stay without a selection.
    row(QStringLiteral("Combo1"), 0);
    row(QStringLiteral("Combo2"), 0);
    for (int i = 0; i <= 4; ++i)
        row(idx("Combo4", i), 0);
    // A list index of -1 means that nothing is selected, although the list has entries.
    row(QStringLiteral("Combo3"), -1);
    row(QStringLiteral("Combo5"), -1);
    row(QStringLiteral("Combo6"), -1);
    // Texts.
    for (int i : {0, 1})
        row(idx("Text2", i), QString());
    for (int i : {0, 1, 2})
        row(idx("txtSelectPanel", i), QString());
    // The indexes come from the layout's list and not from a counting loop, because the sound
    // boxes have a gap in their numbering and asking for a missing element is an error.
    for (const int i : OptionLayout::kSoundFileBoxes)
        row(idx("txtSelectSound", i), QString());
    row(QStringLiteral("txtSeiriPlgDir"), QString());
}

// The dialog is constructed but not shown, so these values also prove that the load handler has
// already run by the time the constructor returns; otherwise Combo1, Combo2 and Combo4 would have
// no entry to select.
void TestOptions::defaults_asDesigned()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QWidget* w = m_dlg->control(key);
    QVERIFY(w);
    QCOMPARE(valueOf(w), value);
}

void TestOptions::captions_fitTheirBoxes()
{
    // At our face's metrics every caption is seen whole: nothing cut off at the bottom or right.
    constexpr int wrap = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    // The search is recursive and so covers controls in pages that are hidden at the moment.
    for (QWidget* w : m_dlg->findChildren<QWidget*>()) {
        const QString key = w->objectName();
        QRect box;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            box = l->contentsRect();
            text = l->text();
        } else if (auto* o = qobject_cast<OptionButton*>(w)) {
            box = o->captionRect();
            text = o->text();
        } else if (auto* c = qobject_cast<CheckBox*>(w)) {
            // More than one piece means the caption is split around lists lying on the check box,
            // so one wrapped rectangle does not describe it.
            if (c->captionPieceOffsets().size() > 1)
                continue; // laid out around its lists, checked below
            box = c->captionRect();
            text = c->text();
        } else if (auto* p = qobject_cast<QPushButton*>(w)) {
            // Two pixels on each side are kept free for the button's border.
            box = p->rect().adjusted(2, 2, -2, -2);
            text = p->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // A group title is a single line and cannot wrap, so just its width matters. Ten
            // pixels are held back: a frame 533 wide may carry a title of at most 523.
            QVERIFY2(g->fontMetrics().horizontalAdvance(g->title()) <= g->width() - 10, qPrintable(key));
            continue;
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        // Lays the text out with word wrap inside the box and returns the space it takes. Wrapping
        // normally makes the result taller, but a run that cannot be broken makes it wider than
        // the box, so both dimensions are checked.
        const QRect needed = w->fontMetrics().boundingRect(box, wrap, text);
        QVERIFY2(needed.height() <= box.height() && needed.width() <= box.width(), qPrintable(key));
        // Keeps a caption from fitting merely because its font was made tiny. pixelSize() is -1
        // for a font sized in points, so this also requires the font to be sized in pixels.
        QVERIFY2(w->font().pixelSize() >= 10, qPrintable(key));
    }
}

// Checks that the captions leave room for the lists lying over them. The wide gaps in the caption
// text mark the places of the lists, and the pieces between the gaps must be drawn clear of them
// whatever the font's real space width is.
void TestOptions::check3Captions_readAroundTheirLists()
{
    // A check box index and the indexes of the lists inside its caption, in order from left to
    // right.
    struct Case
    {
        int check;
        QList<int> lists;
    };
    // The last case has its lists as 4, 3 because that is their order on screen; in index order
    // the pieces would be measured against the wrong lists.
    for (const Case& c : {Case{0, {0}}, Case{1, {1}}, Case{2, {2}}, Case{3, {4, 3}}}) {
        CheckBox* box = &m_dlg->Check3(c.check);
        const QList<int> offsets = box->captionPieceOffsets();
        // Lists cut a caption into one piece more than there are lists: one list gives two pieces,
        // two lists give three.
        QCOMPARE(offsets.size(), c.lists.size() + 1);
        // A gap may mix ASCII spaces with ideographic ones (U+3000), so any run of the two counts
        // as one separator.
        const QStringList pieces = box->text().split(QRegularExpression(QStringLiteral("[ \\x{3000}]+")));
        for (qsizetype i = 0; i < c.lists.size(); ++i) {
            // List and check box share a parent, so subtracting the box's position gives the
            // list's place inside the box. For Check3(3) at x 19, Combo4(4) at 94 with width 55
            // covers 75 to 129 (QRect::right() is the last pixel inside). The first piece must end
            // by 76, and the second must start between 130 and 135.
            const QRect list = m_dlg->Combo4(c.lists[i]).geometry().translated(-box->x(), -box->y());
            // The piece before a list ends before it, the piece after starts right after it.
            QVERIFY(offsets[i] + box->fontMetrics().horizontalAdvance(pieces[i]) <= list.left() + 1);
            QVERIFY(offsets[i + 1] > list.right());
            QVERIFY(offsets[i + 1] <= list.right() + 6);
        }
        // The last piece has no list after it, so the limit is the right edge of the check box.
        QVERIFY(offsets.constLast() + box->fontMetrics().horizontalAdvance(pieces.constLast()) <= box->width());
    }
}

// Reads back painted pixels, not the stored property, so a button that keeps its colour but draws
// something else fails. grab() renders a widget even when it is not on screen.
void TestOptions::colourButtons_paintTheirColour()
{
    // All three bytes differ, so a swap of red and blue on the way to the screen cannot go
    // unnoticed, as it would with a grey.
    m_dlg->Command9(1).setBackColor(0x2040F0);
    for (ColorButton* b : {&m_dlg->Command5(0), &m_dlg->Command8(2), &m_dlg->Command9(1)}) {
        const QImage image = b->grab().toImage();
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), OleColor::toQColor(b->BackColor()));
    }
    const QImage strip = m_dlg->Label12().grab().toImage();
    QCOMPARE(strip.pixelColor(2, 2), QColor(255, 255, 0));
}

// Compares the entries of each list after loading. The number lists are compared with
// numberItems(), whose first and last entries are checked literally first, so an error in that
// helper would not pass on both sides.
void TestOptions::load_fillsTheLists()
{
    const QStringList cells = OptionsLogic::numberItems(18);
    QCOMPARE(cells.constFirst(), QStringLiteral("1"));
    QCOMPARE(cells.constLast(), QStringLiteral("18"));
    const auto items = [](const QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->itemText(i));
        return out;
    };
    for (int i = 0; i <= 3; ++i)
        QCOMPARE(items(&m_dlg->Combo4(i)), cells);
    // Combo4(4) picks a data column and not a display cell like its four neighbours, so it runs to
    // 150 instead of 18.
    QCOMPARE(items(&m_dlg->Combo4(4)), OptionsLogic::numberItems(150));
    QCOMPARE(items(&m_dlg->Combo1()), OptionsLogic::numberItems(150));
    // Entries count from 1 and list positions from 0, so position 149 shows "150".
    QCOMPARE(m_dlg->Combo1().itemText(149), QStringLiteral("150"));
    QCOMPARE(m_dlg->Combo2().count(), 12);
    QCOMPARE(items(&m_dlg->Combo3()), (QStringList{QStringLiteral("ゴシック体"), QStringLiteral("明朝体"),
                                                   QStringLiteral("漢字はゴシック、それ以外は明朝"),
                                                   QStringLiteral("漢字は明朝、それ以外はゴシック"),
                                                   QStringLiteral("英数字はゴシック、それ以外は明朝")}));
    QCOMPARE(items(&m_dlg->Combo6()),
             (QStringList{QStringLiteral("「次は」表示なし"), QStringLiteral("「次は」を表示（「は」が小さい）"),
                          QStringLiteral("「次は」を表示（同じ大きさ）")}));
    QCOMPARE(items(&m_dlg->Combo5()),
             (QStringList{QStringLiteral("すべてゴシック体"), QStringLiteral("「は」だけ明朝体"),
                          QStringLiteral("すべて明朝体"), QStringLiteral("「は」だけゴシック体")}));
    // With nothing selected the closed list shows no text; the first entry must not appear as if
    // it had been chosen.
    QVERIFY(m_dlg->Combo3().currentText().isEmpty());
}

// The position of each text is part of the test, since the list's value is its position; putting
// an entry in the middle would shift the meaning of all those after it.
void TestOptions::load_numberingStyles_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    const QString texts[] = {
        QStringLiteral("1,2,3... 18 （既定の表示）"), QStringLiteral("0,1,2... 17"),
        QStringLiteral("「なし」、1,2... 17"),        QStringLiteral("「なし」、2,3... 18"),
        QStringLiteral("「無券」、1,2... 17"),        QStringLiteral("「無券」、2,3... 18"),
        QStringLiteral("「券なし」、1,2... 17"),      QStringLiteral("「券なし」、2,3... 18"),
        QStringLiteral("「券無し」、1,2... 17"),      QStringLiteral("「券無し」、2,3... 18"),
        QStringLiteral("(無地)、1,2... 17"),          QStringLiteral("(無地)、2,3... 18"),
    };
    for (int k = 0; k < 12; ++k)
        QTest::newRow(qPrintable(QString::number(k))) << k << texts[k];
}

// Checks the dialog's list and the logic's list against the same text, so neither can be changed
// alone.
void TestOptions::load_numberingStyles()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(m_dlg->Combo2().itemText(index), text);
    QCOMPARE(OptionsLogic::seiriStyleItems().at(index), text);
}

// Builds a dialog of its own, because the one from init() was created before the date could be
// noted.
void TestOptions::load_setsTodayAndThePreviewDigit()
{
    // The date is taken before and after construction. If midnight falls between the two, either
    // day is accepted and the test does not fail by chance.
    const QDate before = QDate::currentDate();
    frmOption dlg;
    const QDate after = QDate::currentDate();
    const QString shown = dlg.Label10().text();
    QVERIFY(shown == before.toString(QStringLiteral("yyyy/MM/dd")) ||
            shown == after.toString(QStringLiteral("yyyy/MM/dd")));
    // Ten characters means that month and day are padded with zeros, as in 2008/01/14.
    QCOMPARE(shown.size(), 10);

    Q_Degit* preview = &dlg.Q_Degit1();
    // QCOMPARE wants both sides to have the same type, hence the int16_t around the literal.
    QCOMPARE(preview->DegitSize(), int16_t(0));
    QCOMPARE(preview->Value(), QVariant(QStringLiteral("123")));
    QVERIFY(!preview->UserSet());
    QCOMPARE(preview->shownText(), QStringLiteral("123"));
}

// Each row starts from a new dialog with page 0 in front. The row for page 0 therefore clicks the
// selector that is already set, which must leave it set and its page visible.
void TestOptions::pageSelector_bringsItsPageToTheFront_data()
{
    QTest::addColumn<int>("page");
    for (int i : {3, 5, 1, 0, 4, 2})
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

// Clicks a selector with the mouse and checks that its page alone is visible and its button alone
// is set. The window has to be exposed first, as isVisible() is false for any child of a window
// that is not shown.
void TestOptions::pageSelector_bringsItsPageToTheFront()
{
    QFETCH(int, page);
    frmOption& d = *m_dlg;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.Frame1(0).isVisible());
    QTest::mouseClick(&d.Option1(page), Qt::LeftButton, {}, farRight(&d.Option1(page)));
    QVERIFY(d.Option1(page).Value());
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(d.Frame1(i).isVisible(), i == page);
        QCOMPARE(d.Option1(i).Value(), i == page);
    }
    // The point lies inside the area shared by all pages (x from 97 to 629, y from 5 to 337).
    // childAt() returns the innermost visible widget there, which may be a control on the page, so
    // an ancestor match counts as well.
    QWidget* atCentre = d.childAt(QPoint(300, 200));
    QVERIFY(atCentre == &d.Frame1(page) || d.Frame1(page).isAncestorOf(atCentre));
}

// Option5(i) brings Frame2(i) forward, tried once by click and once by code. The sound page itself
// is not in front, so isVisible() would be false for both sub-pages; isHidden() reports what was
// asked of each one.
void TestOptions::soundSubPages_switch()
{
    frmOption& d = *m_dlg;
    QVERIFY(!d.Frame2(1).isHidden());
    QVERIFY(d.Frame2(0).isHidden());
    d.Option5(0).click();
    QVERIFY(d.Frame2(1).isHidden());
    QVERIFY(!d.Frame2(0).isHidden());
    d.Option5(1).setValue(true);
    QVERIFY(!d.Frame2(1).isHidden());
    QVERIFY(d.Frame2(0).isHidden());
}

// Gives the controls that follow each of the check boxes 0 to 3, with one row for a mouse click
// and one for a write from code. Box 0 governs another check box besides its list, and box 3
// governs two lists.
void TestOptions::check3_enablesItsControls_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QStringList>("follow");
    QTest::addColumn<bool>("byClick");
    const QStringList c0{QStringLiteral("Combo4(0)"), QStringLiteral("Check3(4)")};
    const QStringList c3{QStringLiteral("Combo4(3)"), QStringLiteral("Combo4(4)")};
    for (bool click : {true, false}) {
        const char* how = click ? " by click" : " by code";
        QTest::newRow(qPrintable(QStringLiteral("0") + QLatin1String(how))) << 0 << c0 << click;
        QTest::newRow(qPrintable(QStringLiteral("1") + QLatin1String(how)))
            << 1 << QStringList{QStringLiteral("Combo4(1)")} << click;
        QTest::newRow(qPrintable(QStringLiteral("2") + QLatin1String(how)))
            << 2 << QStringList{QStringLiteral("Combo4(2)")} << click;
        QTest::newRow(qPrintable(QStringLiteral("3") + QLatin1String(how))) << 3 << c3 << click;
    }
}

// Ticks and clears one box and looks at all six dependent controls after each step, so a box that
// also touched a neighbour's controls would be caught.
void TestOptions::check3_enablesItsControls()
{
    QFETCH(int, check);
    QFETCH(QStringList, follow);
    QFETCH(bool, byClick);
    frmOption& d = *m_dlg;
    d.show();
    // Page 2 must be in front before the click, as the check boxes lie on it and hidden widgets
    // cannot be clicked.
    d.Option1(2).click();
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    const QStringList all{QStringLiteral("Combo4(0)"), QStringLiteral("Combo4(1)"), QStringLiteral("Combo4(2)"),
                          QStringLiteral("Combo4(3)"), QStringLiteral("Combo4(4)"), QStringLiteral("Check3(4)")};
    // A control should be enabled exactly when the box is ticked and the control is named in the
    // row; the others must be disabled in both states.
    const auto expectEnabled = [&](bool on) {
        for (const QString& key : all)
            QCOMPARE(d.control(key)->isEnabled(), on && follow.contains(key));
    };
    const auto toggle = [&](int16_t value) {
        // The click goes to the indicator at the left edge, not to farRight(). Lists lie over the
        // captions, and six pixels in is clear of them: in Check3(3) the first list begins 75
        // pixels in.
        if (byClick)
            QTest::mouseClick(&d.Check3(check), Qt::LeftButton, {}, QPoint(6, d.Check3(check).height() / 2));
        else
            d.Check3(check).setValue(value);
        // Confirms that the click really changed the box, so a missed click is not mistaken for a
        // wrong enabling rule.
        QCOMPARE(d.Check3(check).Value(), value);
    };
    expectEnabled(false);
    toggle(1);
    expectEnabled(true);
    // "0から数える" changes no enabled state, ticked or not.
    if (check == 0) {
        d.Check3(4).setValue(1);
        expectEnabled(true);
    }
    toggle(0);
    expectEnabled(false);
}

// The click handler turns the enabled state over instead of deriving it from the value. The two
// stay in step just as long as the handler runs once for each real change, so this test counts
// runs by their effect.
void TestOptions::check3_byCode_runsOncePerChange()
{
    frmOption& d = *m_dlg;
    // Writing the value a box already has is no change and flips nothing.
    d.Check3(0).setValue(0);
    QVERIFY(!d.Combo4(0).isEnabled());
    // Of these two writes the second is no change. If it ran the handler again, the state would
    // turn over twice and Combo4(0) would end up disabled.
    d.Check3(0).setValue(1);
    d.Check3(0).setValue(1);
    QVERIFY(d.Combo4(0).isEnabled());
    QVERIFY(d.Check3(4).isEnabled());
    // One change to 1 and one back to 0 turn the state over twice, which ends at disabled; a third
    // run for the repeated 0 would leave the lists enabled.
    d.Check3(3).setValue(1);
    d.Check3(3).setValue(0);
    d.Check3(3).setValue(0);
    QVERIFY(!d.Combo4(3).isEnabled());
    QVERIFY(!d.Combo4(4).isEnabled());
    // Calling the handler itself flips, as a click of the box would without changing the value.
    d.Check3_Click(2);
    QVERIFY(d.Combo4(2).isEnabled());
    d.Check3_Click(2);
    QVERIFY(!d.Combo4(2).isEnabled());
    // The handler also accepts box 4 but turns nothing over, so Combo4(0) keeps the enabled state
    // it got from box 0 above.
    d.Check3_Click(4);
    QVERIFY(d.Combo4(0).isEnabled());
}

// Disabling the frame must grey out its controls without losing what was entered in them.
void TestOptions::check1_disablesTheTicketNumberFrame_valuesStay()
{
    frmOption& d = *m_dlg;
    d.show();
    d.Option1(1).click();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Both values are moved off their defaults first; otherwise a reset to the default would look
    // the same as a value that was kept.
    d.Combo2().setListIndex(4);
    d.Check2().setValue(1);
    QTest::mouseClick(&d.Check1(), Qt::LeftButton, {}, farRight(&d.Check1()));
    QCOMPARE(d.Check1().Value(), int16_t(0));
    QVERIFY(!d.Frame3().isEnabled());
    // isEnabled() is the right question here: Qt counts a widget as disabled when any of its
    // ancestors is, so disabling Frame3 once is enough for everything inside it.
    for (QWidget* w :
         std::initializer_list<QWidget*>{&d.Command5(0), &d.Command5(1), &d.Command5(2), &d.Combo2(), &d.Check2()})
        QVERIFY(!w->isEnabled());
    // Check1 lies outside Frame3, so it stays usable and can switch the frame on again.
    QVERIFY(d.Check1().isEnabled());
    QCOMPARE(d.Combo2().ListIndex(), int16_t(4));
    QCOMPARE(d.Check2().Value(), int16_t(1));
    QCOMPARE(d.Command5(0).BackColor(), 0x008000);

    d.Check1().setValue(1);
    QVERIFY(d.Frame3().isEnabled());
    // Writing the same value again must leave the frame enabled, which guards against a handler
    // that runs without a change.
    d.Check1().setValue(1);
    QVERIFY(d.Frame3().isEnabled());
}

// Follows the three picture frames as Option3(0) and Option3(1) take turns, by mouse and by code.
void TestOptions::option3_showsThePictureFramesWhileEachIsSet()
{
    frmOption& d = *m_dlg;
    d.show();
    d.Option1(1).click();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The three frames move together, and each must be both visible and enabled in its own right,
    // or neither.
    const auto framesShown = [&](bool shown) {
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(d.Frame6(i).isVisible(), shown);
            QCOMPARE(OptionControls::ownEnabled(&d.Frame6(i)), shown);
        }
    };
    framesShown(false);
    QTest::mouseClick(&d.Option3(1), Qt::LeftButton, {}, farRight(&d.Option3(1)));
    QVERIFY(d.Option3(1).Value());
    QVERIFY(!d.Option3(0).Value());
    framesShown(true);
    // Choosing inside a frame keeps them shown.
    QTest::mouseClick(&d.Option3(2), Qt::LeftButton, {}, farRight(&d.Option3(2)));
    QTest::mouseClick(&d.Option3(3), Qt::LeftButton, {}, farRight(&d.Option3(3)));
    QVERIFY(d.Option3(3).Value());
    QVERIFY(d.Option3(1).Value()); // another group
    framesShown(true);
    // Going back hides the frames but does not clear the choice made inside them, as the last
    // check confirms.
    d.Option3(0).setValue(true);
    framesShown(false);
    QVERIFY(d.Option3(3).Value());
}

// The window is not shown and its page is not in front, so the frames are examined through
// isHidden() and their own enabled flag, which do not depend on the parents.
void TestOptions::chkUseSeiriPrev_showsThePluginAndDateFrames()
{
    frmOption& d = *m_dlg;
    d.chkUseSeiriPrev().setValue(1);
    for (QGroupBox* f : {&d.Frame10(), &d.Frame7()}) {
        QVERIFY(!f->isHidden());
        QVERIFY(OptionControls::ownEnabled(f));
    }
    d.chkUseSeiriPrev().setValue(0);
    for (QGroupBox* f : {&d.Frame10(), &d.Frame7()}) {
        QVERIFY(f->isHidden());
        QVERIFY(!OptionControls::ownEnabled(f));
    }
    // The page's plug-in controls exist with their kinds.
    QVERIFY(d.txtPlginComment().isReadOnly());
    QCOMPARE(d.txtPlginComment().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(d.List1().count(), 0);
    QCOMPARE(d.Command1().text(), QStringLiteral("..."));
}

// A group may have no member set. Writing false to the selected button clears it without choosing
// another, and the next write of true restores the usual one-of-the-group rule.
void TestOptions::optionButton_clearedByCode_leavesNoneSelected()
{
    frmOption& d = *m_dlg;
    d.Option2(0).setValue(false);
    QVERIFY(!d.Option2(0).Value());
    QVERIFY(!d.Option2(1).Value());
    QVERIFY(d.Option2(2).Value()); // the other group is untouched
    d.Option2(1).setValue(true);
    QVERIFY(d.Option2(1).Value());
    d.Option2(0).setValue(true);
    QVERIFY(!d.Option2(1).Value());

    // The same on a group with a handler: clearing runs none, selecting runs it.
    d.Option3(1).setValue(true);
    QVERIFY(!d.Frame6(0).isHidden());
    d.Option3(1).setValue(false);
    QVERIFY(!d.Option3(0).Value() && !d.Option3(1).Value());
    QVERIFY(!d.Frame6(0).isHidden());
    d.Option3(0).setValue(true);
    QVERIFY(d.Frame6(0).isHidden());
}

// Tries values on both sides of each limit, and then checks that a refused write changed nothing.
void TestOptions::setters_rejectValuesOutsideTheirRange()
{
    frmOption& d = *m_dlg;
    // Turns a thrown RuntimeError into its number and returns 0 when nothing was thrown, so
    // success and failure can be compared in the same way.
    const auto code = [](auto&& f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    // Combo2 has 12 entries at positions 0 to 11, so 12 is the first position past the end. For
    // any list -1 is allowed and clears the selection, which makes -2 the first refused value
    // below.
    QCOMPARE(code([&] { d.Combo2().setListIndex(12); }), 380);
    QCOMPARE(code([&] { d.Combo4(4).setListIndex(-2); }), 380);
    QCOMPARE(d.Combo2().ListIndex(), int16_t(0));
    // The last of the 150 entries is still accepted.
    QCOMPARE(code([&] { d.Combo4(4).setListIndex(149); }), 0);
    QCOMPARE(code([&] { d.Combo6().setListIndex(-1); }), 0);
    QCOMPARE(code([&] { d.Check1().setValue(3); }), 380);
    QCOMPARE(d.Check1().Value(), int16_t(1));
    // The refused value must not have reached the click handler either, so the frame is still
    // enabled.
    QVERIFY(d.Frame3().isEnabled());
}

// Control arrays need not start at 0 or be without gaps. Asking for an element that does not exist
// raises error 9 and never hands out a null reference; the click handlers check their index in the
// same way.
void TestOptions::accessors_rejectMissingElements()
{
    frmOption& d = *m_dlg;
    const auto code = [](auto&& f) {
        try {
            f();
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    QCOMPARE(code([&] { d.txtSelectSound(2); }), 9); // the sound texts skip 2
    QCOMPARE(code([&] { d.Check3(5); }), 9);
    QCOMPARE(code([&] { d.Label4(0); }), 9);
    QCOMPARE(code([&] { d.Option1(-1); }), 9);
    QCOMPARE(code([&] { d.Option1_Click(6); }), 9);
    // The typed accessors and the lookup by key must lead to the same widget, also for indexes
    // with two digits.
    QCOMPARE(&d.txtSelectSound(10), d.control(QStringLiteral("txtSelectSound(10)")));
    QCOMPARE(&d.Label1(11), d.control(QStringLiteral("Label1(11)")));
    QCOMPARE(&d.Label5(1), d.control(QStringLiteral("Label5(1)")));
}

// Tries the usual ways of dismissing a QDialog one after another; the window must still be visible
// after each.
void TestOptions::escapeAndWindowClose_leaveTheDialogOpen()
{
    frmOption& d = *m_dlg;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(d.isVisible());
    // Escape is sent once more with the focus in a text box, since the line edit does not use the
    // key itself and it travels on to the dialog.
    d.Text2(0).setFocus();
    QTest::keyClick(&d.Text2(0), Qt::Key_Escape);
    QVERIFY(d.isVisible());
    // close() returns false when the widget refuses its close event.
    QVERIFY(!d.close());
    QVERIFY(d.isVisible());
    // A close event starts out accepted, so finding it not accepted afterwards shows that the
    // dialog refused it explicitly.
    QCloseEvent request;
    QApplication::sendEvent(&d, &request);
    QVERIFY(!request.isAccepted());
    QVERIFY(d.isVisible());
    // QDialog::reject() would normally hide the window, and Escape ends up there too, so the
    // dialog has to stay open even when it is called directly.
    d.reject();
    QVERIFY(d.isVisible());
    // Enter presses no button either.
    QTest::keyClick(&d, Qt::Key_Return);
    QVERIFY(d.isVisible());
}

// "OK" has a fixed order: the options are applied first, then the window is hidden. A callback
// that reads the dialog can therefore count on finding it still shown.
void TestOptions::ok_appliesOptionsThenHides()
{
    frmOption& d = *m_dlg;
    QStringList log;
    // Notes whether the window is visible at the moment of the call, which is how the order of
    // applying and hiding is observed.
    d.setSetProp([&] { log.append(d.isVisible() ? QStringLiteral("SetProp while shown") : QStringLiteral("hidden")); });
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(&d.Command4(), Qt::LeftButton);
    QCOMPARE(log, QStringList{QStringLiteral("SetProp while shown")});
    QVERIFY(!d.isVisible());
    // Nothing changed: "OK" still applies everything again.
    d.show();
    // Calls the handler directly instead of clicking; the effect must be the same, and the count
    // rises to 2.
    d.Command4_Click();
    QCOMPARE(log.size(), 2);
    // Others call SetProp directly.
    d.SetProp();
    QCOMPARE(log.size(), 3);
}

void TestOptions::ok_isTheOnlyWayOutOfTheModalLoop()
{
    frmOption& d = *m_dlg;
    int applied = 0;
    d.setSetProp([&] { ++applied; });
    bool stillOpen = false;
    // exec() does not return until the dialog is finished, so the steps are queued beforehand and
    // run inside its event loop.
    QTimer::singleShot(0, &d, [&] {
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
        // The state is stored here and checked after exec() has returned. It must be taken before
        // the click on "OK", because that click applies the options and closes the window.
        stillOpen = d.isVisible() && QApplication::activeModalWidget() == &d && applied == 0;
        // This click is what lets exec() return; without it the test would wait in the loop.
        d.Command4().click();
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QVERIFY(stillOpen);
    QCOMPARE(applied, 1);
    QVERIFY(!d.isVisible());
}

// An empty answer stands for a cancelled picker, which must leave the earlier text in place.
void TestOptions::folderButton_fillsTheFolderText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fare folder") << 0 << QStringLiteral("/data/運賃") << QStringLiteral("/data/運賃");
    QTest::newRow("announcement folder") << 1 << QStringLiteral("/data/放送") << QStringLiteral("/data/放送");
    QTest::newRow("cancel keeps") << 1 << QString() << QStringLiteral("/before");
}

void TestOptions::folderButton_fillsTheFolderText()
{
    QFETCH(int, index);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    frmOption& d = *m_dlg;
    d.Text2(index).setText(QStringLiteral("/before"));
    Pickers::setNextFolder(answer);
    d.Command3(index).click();
    QCOMPARE(d.Text2(index).text(), expected);
    // There are two folder boxes, so 1 - index is the other one: for 0 it is 1, and for 1 it is 0.
    // It must stay untouched.
    QCOMPARE(d.Text2(1 - index).text(), QString());
    QCOMPARE(Pickers::requests().size(), 1);
    QCOMPARE(Pickers::requests().constFirst().kind, Pickers::Kind::Folder);
    QCOMPARE(Pickers::requests().constFirst().title, QStringLiteral("フォルダーを選択してください"));
    QCOMPARE(Pickers::requests().constFirst().owner, &d);
}

// The rows hold short words instead of paths, because the temporary directory gets its name when
// the test runs; the test function turns each word into a path.
void TestOptions::openFolder_onlyAnExistingDirectory_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("opens");
    QTest::newRow("existing folder") << QStringLiteral("dir") << true;
    QTest::newRow("folder with trailing separator") << QStringLiteral("dir/") << true;
    QTest::newRow("a file") << QStringLiteral("file") << false;
    QTest::newRow("a program") << QStringLiteral("script") << false;
    QTest::newRow("missing") << QStringLiteral("missing") << false;
    QTest::newRow("empty") << QString() << false;
}

// The folder button passes a path to the system's opener, which for a file would start a program
// or the application tied to it. Just an existing directory may get that far, so everything else
// must lead to no call at all.
void TestOptions::openFolder_onlyAnExistingDirectory()
{
    QFETCH(QString, what);
    QFETCH(bool, opens);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir(root.path()).mkdir(QStringLiteral("運賃"));
    QFile file(root.filePath(QStringLiteral("12.hy3")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFile script(root.filePath(QStringLiteral("run.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    // The execute permission makes this a file that could really be started, which is the case
    // that matters most to refuse.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QString text;
    if (what == QLatin1String("dir"))
        text = root.filePath(QStringLiteral("運賃"));
    else if (what == QLatin1String("dir/"))
        text = root.filePath(QStringLiteral("運賃")) + QLatin1Char('/');
    else if (what == QLatin1String("file"))
        text = file.fileName();
    else if (what == QLatin1String("script"))
        text = script.fileName();
    else if (what == QLatin1String("missing"))
        text = root.filePath(QStringLiteral("ない"));

    QList<QUrl> opened;
    // Replaces the system call by a recorder, so nothing is opened on the machine that runs the
    // test. Returning true reports success to the dialog.
    frmOption::setUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // Each of the two text boxes has its own button, and both follow the same rule.
    for (int i : {0, 1}) {
        m_dlg->Text2(i).setText(text);
        m_dlg->Command10(i).click();
    }
    if (opens) {
        // The expected address has no trailing separator, so the row "dir/" also checks that the
        // separator is removed before the folder is opened.
        const QUrl expected = QUrl::fromLocalFile(root.filePath(QStringLiteral("運賃")));
        QCOMPARE(opened, (QList<QUrl>{expected, expected}));
    } else {
        QVERIFY(opened.isEmpty());
    }
}

// A sample of buttons from all three colour arrays, each with a confirmed and a cancelled pick.
void TestOptions::colourButtons_pickThroughTheSharedCustomColours_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("confirm");
    for (const char* b : {"Command5(0)", "Command5(2)", "Command8(1)", "Command9(0)", "Command9(2)"}) {
        QTest::newRow(qPrintable(QLatin1String(b) + QStringLiteral(" confirmed"))) << QString::fromLatin1(b) << true;
        QTest::newRow(qPrintable(QLatin1String(b) + QStringLiteral(" cancelled"))) << QString::fromLatin1(b) << false;
    }
}

// Checks both directions of a pick: what the picker is given (owner, present colour, custom
// colours) and what the dialog takes back from it.
void TestOptions::colourButtons_pickThroughTheSharedCustomColours()
{
    QFETCH(QString, button);
    QFETCH(bool, confirm);
    frmOption& d = *m_dlg;
    auto* b = qobject_cast<ColorButton*>(d.control(button));
    QVERIFY(b);
    const int32_t before = b->BackColor();
    CustomColors table{};
    // One recognisable entry in an otherwise zeroed table shows whether the table reaches the
    // picker unchanged.
    table[16] = 0x010203;
    d.setCustomColors(table);
    CustomColors changed{};
    changed[0] = 0x0A0B0C;
    changed[16] = 0x010203;
    // The changed table comes back with a cancelled pick too. The colour and the custom colours
    // are thus separate results: cancelling drops the first and keeps the second.
    Pickers::setNextColor(confirm ? std::optional<int32_t>(0x123456) : std::nullopt, changed);
    b->click();
    QCOMPARE(b->BackColor(), confirm ? 0x123456 : before);
    QCOMPARE(Pickers::requests().size(), 1);
    const Pickers::Request& asked = Pickers::requests().constFirst();
    QCOMPARE(asked.kind, Pickers::Kind::Color);
    QCOMPARE(asked.owner, &d);
    QCOMPARE(asked.color, before);
    QCOMPARE(asked.customColors, table);
    // The picker's custom colours are kept for the next pick and the settings file.
    QCOMPARE(d.customColors(), changed);
    // This second pick is opened just to see which table the picker receives; it must be the one
    // returned by the first, not the one set at the start.
    Pickers::setNextColor(std::nullopt);
    b->click();
    QCOMPARE(Pickers::requests().at(1).customColors, changed);
}

// The three Command8 buttons feed the preview digit: 0 its background, 1 its base colour and 2 its
// digit colour.
void TestOptions::digitColours_showInThePreviewAtOnce()
{
    frmOption& d = *m_dlg;
    Pickers::setNextColor(0x0000FF);
    d.Command8(2).click();
    Q_Degit* preview = &d.Q_Degit1();
    QCOMPARE(preview->DegitForeColor(), 0x0000FF);
    // These two buttons were not touched, so the preview shows their design values.
    QCOMPARE(preview->BackColor(), 0x808080);
    QCOMPARE(preview->BaseForeColor(), 0x969696);
    // Set in code and then a cancelled pick: the preview takes all three buttons anyway.
    d.Command8(0).setBackColor(0x202020);
    Pickers::setNextColor(std::nullopt);
    d.Command8(1).click();
    QCOMPARE(preview->BackColor(), 0x202020);
    // Checks a painted pixel as well as the property, so the preview must actually have been
    // redrawn with the new background.
    QCOMPARE(preview->image().pixelColor(0, 0), QColor(0x20, 0x20, 0x20));
    // Other colour buttons do not touch the preview.
    Pickers::setNextColor(0x00FF00);
    d.Command9(0).click();
    QCOMPARE(preview->BackColor(), 0x202020);
}

// Each button fills the text box with the same index. Picture and sound buttons differ in the
// title and filter they pass to the picker.
void TestOptions::fileButtons_fillTheirText_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    const QString picture = OptionsLogic::panelPictureFilter();
    const QString sound = OptionsLogic::soundFilter();
    for (int i = 0; i < 3; ++i)
        QTest::newRow(qPrintable(QStringLiteral("Command6(%1)").arg(i)))
            << QStringLiteral("Command6(%1)").arg(i) << QStringLiteral("txtSelectPanel(%1)").arg(i)
            << QStringLiteral("パネル画像の選択") << picture;
    for (const int i : OptionLayout::kSoundFileBoxes)
        QTest::newRow(qPrintable(QStringLiteral("cmdSelectSound(%1)").arg(i)))
            << QStringLiteral("cmdSelectSound(%1)").arg(i) << QStringLiteral("txtSelectSound(%1)").arg(i)
            << QStringLiteral("サウンドの選択") << sound;
}

void TestOptions::fileButtons_fillTheirText()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    frmOption& d = *m_dlg;
    d.Option3(1).setValue(true); // the picture pickers are usable while each state is set
    auto* box = qobject_cast<QLineEdit*>(d.control(text));
    QVERIFY(box);
    // Two answers are queued and used in order: the first click gets the file name, the second
    // gets the empty string, which stands for cancelling.
    Pickers::setNextFileName(QStringLiteral("/音/チャイム.wav"));
    Pickers::setNextFileName(QString());
    qobject_cast<QPushButton*>(d.control(button))->click();
    QCOMPARE(box->text(), QStringLiteral("/音/チャイム.wav"));
    qobject_cast<QPushButton*>(d.control(button))->click(); // cancelled
    QCOMPARE(box->text(), QStringLiteral("/音/チャイム.wav"));
    // No other text changed.
    for (QLineEdit* other : d.findChildren<QLineEdit*>())
        if (other != box)
            QVERIFY2(other->text().isEmpty(), qPrintable(other->objectName()));
    // Looks at the first request, made while the text box was still empty; it carries no initial
    // file.
    const Pickers::Request& asked = Pickers::requests().constFirst();
    QCOMPARE(asked.kind, Pickers::Kind::File);
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.flags, 0);
    QVERIFY(asked.initialFile.isEmpty());
    // The filter is compared in its parsed form, as the picker records it, so the row's raw string
    // goes through the same parser first.
    QCOMPARE(asked.filters, Pickers::parseFilter(filter));
}

// An invalid QDate stands for a cancelled pick, as the test turns it into an empty optional.
void TestOptions::dateButton_writesTheFixedDate_data()
{
    QTest::addColumn<QDate>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded month and day") << QDate(2008, 1, 14) << QStringLiteral("2008/01/14");
    QTest::newRow("two-digit month and day") << QDate(2011, 12, 25) << QStringLiteral("2011/12/25");
    QTest::newRow("cancel keeps") << QDate() << QStringLiteral("1999/09/09");
}

void TestOptions::dateButton_writesTheFixedDate()
{
    QFETCH(QDate, answer);
    QFETCH(QString, expected);
    frmOption& d = *m_dlg;
    d.chkUseSeiriPrev().setValue(1); // the date frame is usable while the preview is on
    // A date that neither the other rows nor today's date can produce, so a cancelled pick is seen
    // to keep the old text and not to write a new one.
    d.Label10().setText(QStringLiteral("1999/09/09"));
    Pickers::setNextDate(answer.isValid() ? std::optional<QDate>(answer) : std::nullopt);
    d.Command7().click();
    QCOMPARE(d.Label10().text(), expected);
    QCOMPARE(Pickers::requests().constFirst().kind, Pickers::Kind::Date);
}

// Tests the text helpers without using the dialog.
void TestOptions::logic_fixedDateAndFilters()
{
    // Month and day are padded to two digits but the year is left as it is, so the year 987 stays
    // at three.
    QCOMPARE(OptionsLogic::fixedDateText(987, 3, 4), QStringLiteral("987/03/04"));
    DateRecord r{};
    r.Year = 2020;
    r.Month = 2;
    // The weekday gets a value unlike the month and the day, so taking it for either of them would
    // show in the text.
    r.DayOfWeek = 6;
    r.Day = 29;
    QCOMPARE(OptionsLogic::fixedDateText(r), QStringLiteral("2020/02/29"));
    // Filters are label and pattern pairs with a zero character after each part and one more at
    // the end, hence the two in a row. The zeros are joined on as a QChar, since they belong to
    // the text and must not end it early.
    const QChar nul(u'\0');
    QCOMPARE(OptionsLogic::panelPictureFilter(), QStringLiteral("ビットマップ(*.bmp)") + nul + QStringLiteral("*.bmp") +
                                                     nul + QStringLiteral("GIF画像(*.gif)") + nul +
                                                     QStringLiteral("*.gif") + nul + QStringLiteral("JPEG画像(*.jpg)") +
                                                     nul + QStringLiteral("*.jpg") + nul + nul);
    QCOMPARE(OptionsLogic::soundFilter(), QStringLiteral("Waveサウンド(*.wav)") + nul + QStringLiteral("*.wav") + nul +
                                              QStringLiteral("MIDIサウンド(*.mid)") + nul + QStringLiteral("*.mid") +
                                              nul + nul);
}

// Supplies main() with a QApplication, which must exist before init() builds the first widget.
QTEST_MAIN(TestOptions)
#include "test_options.moc"
