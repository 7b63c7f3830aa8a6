// SPDX-License-Identifier: MIT
// Tests of the operator panel on the real windows: entry by keypad and lists with their sounds, the
// sliders, the frame switch, the version box, the options while the display is blank, the preview
// toggle, the close question, and a close request during the lamp test.
#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/app_windows.h"
#include "core/fare_table.h"
#include "core/main_window.h"
#include "core/operator_panel.h"
#include "core/panel_controls.h"
#include "core/panel_reach.h"
#include "platform/base/blocking_wait.h"
#include "platform/base/program_name.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/version_dialog.h"
#include "platform/media/media.h"
#include "platform/media/speech.h"
#include "settings/ini_io.h"
#include "settings/options.h"
#include "settings/set_prop.h"
#include "tests/core/hy3_image.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>

namespace {

/// A media layer that plays nothing and records what it is asked.
class FakeMedia final : public MediaPlayer
{
public:
    bool isAvailable() const override { return true; }
    // Logs the file's name without its folder, so expected entries do not depend on the temporary
    // folder's path. It reports success without looking at the file.
    bool open(const QString& file, MediaType, const QString& alias) override
    {
        log.append(QStringLiteral("open %1 %2").arg(alias, QFileInfo(file).fileName()));
        return true;
    }
    bool openPcm(const PcmBuffer&, const QString&) override { return true; }
    // The logged entry ends in 1 for a play that waits and in 0 for any other mode, as in "play
    // <alias> 0". With waitMs at its default of 0 a waiting play returns at once.
    bool play(const QString& alias, PlayMode mode) override
    {
        log.append(QStringLiteral("play %1 %2").arg(alias).arg(mode == PlayMode::Wait ? 1 : 0));
        if (mode == PlayMode::Wait && waitMs > 0) {
            // A synchronous sound of that length: the windows go on, the caller waits.
            waiting = true;
            BlockingWait sound;
            // Events are handled during this wait, so a timer or a close request can reach the
            // windows while the caller of play is still held here.
            sound.exec(waitMs);
            // Cleared before play returns, so isWaiting is true just for the length of the wait.
            waiting = false;
        }
        return true;
    }
    void stop(const QString&) override {}
    void close(const QString& alias) override { log.append(QStringLiteral("close ") + alias); }
    void closeAll() override {}
    // Nothing counts as still playing, so code that asks after a play sees the sound as finished.
    bool isPlaying(const QString&) const override { return false; }
    bool isWaiting() const override { return waiting; }

    // App hands this list to FakeSettings too, so sounds and settings calls stand in one sequence
    // and their order can be compared.
    QStringList log;
    int waitMs = 0;
    bool waiting = false;
};

// Stands in for the settings file: it reads and writes nothing and notes the two calls in a log
// that belongs to someone else. That log must outlive it.
class FakeSettings final : public SettingsStore
{
public:
    explicit FakeSettings(QStringList& log) : m_log(log) {}
    void LoadIniFile() override { m_log.append(QStringLiteral("LoadIniFile")); }
    void SaveIniFile() override { m_log.append(QStringLiteral("SaveIniFile")); }

private:
    QStringList& m_log;
};

/// The real settings file, at a path of the test's own.
class FileStore final : public SettingsStore
{
public:
    // Holds the windows by reference, so they must outlive the store. The path is a copy of its
    // own.
    FileStore(AppWindows& windows, QString path) : m_windows(windows), m_path(std::move(path)) {}
    // The targets are asked for at each load and save rather than kept from construction, so they
    // are those of the windows at that moment.
    void LoadIniFile() override { mdlIniIoEx::LoadIniFile(m_windows.settingsTargets(), m_path); }
    void SaveIniFile() override { mdlIniIoEx::SaveIniFile(m_windows.settingsTargets(), m_path); }

private:
    AppWindows& m_windows;
    QString m_path;
};

// Builds the channel name the program uses, its own name followed by the channel such as "S1", so
// that the log entries can be matched exactly.
QString alias(const QString& channel)
{
    return programName() + channel;
}

/// Runs `inspect` once the next modal dialog is up, then lets `close` end it.
void whenModal(std::function<void(QWidget*)> inspect)
{
    // The timer fires in the next event loop that runs. Call this just before the action that
    // opens the dialog, so that the loop is the dialog's own. The inspect function must end the
    // dialog itself, or the opening call does not return.
    QTimer::singleShot(0, qApp, [inspect = std::move(inspect)] {
        QWidget* modal = QApplication::activeModalWidget();
        inspect(modal);
    });
}

// A running program for one test: windows made and started, a route file and two sounds in a
// temporary folder, and fakes for media and settings. The members' order matters: media comes
// before settings, which refers to its log, and windows comes after both and the folder, so it is
// destroyed before them.
struct App
{
    App()
        : settings(media.log),
          windows(media, [] { return std::unique_ptr<SpeechEngine>(std::make_unique<NullSpeechEngine>()); })
    {
        // From here message boxes are recorded in MsgBox::shown() and answered by setNextAnswer,
        // so no test waits for a user.
        MsgBox::beginTestMode();
        // Ending the program sets a flag instead of quitting, so a test can go on and look at the
        // windows after the end.
        windows.setEndProgram([this] { ended = true; });
        // No hold in the lamp test, so route settings in most tests take no time; the test that
        // closes the panel during the hold sets its own length.
        windows.setHoldOverride(0);
        // Must come before start(), which reads the settings through the store.
        windows.setSettingsStore(&settings);
        windows.start();
        // Called directly, so a test need not wait for the panel's first paint, which otherwise
        // brings on this second part of the startup.
        windows.completeStartup();
        // Route 12 with seven stops, and a sound for every event, in the test's own folder.
        writeFile(QStringLiteral("12.hy3"), hy3Image(numberedRecords(7)));
        for (const QString& name : {QStringLiteral("route.wav"), QStringLiteral("reset.wav")})
            writeFile(name, QByteArray("RIFF"));
        // The folder and sounds are entered in the options dialog's own fields, as a user would.
        // Sound 0 belongs to the route setting and sound 1 to the reset.
        windows.option().Text2(0).setText(dir.path());
        windows.option().txtSelectSound(0).setText(dir.filePath(QStringLiteral("route.wav")));
        windows.option().txtSelectSound(1).setText(dir.filePath(QStringLiteral("reset.wav")));
        // The startup's entries are put aside for the startup test and the log is emptied, so
        // counts in the other tests begin at zero.
        startupLog = media.log;
        media.log.clear();
    }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        // QVERIFY leaves this helper alone on failure: the test is marked as failed but its own
        // code goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    frmCtl& ctl() { return windows.ctl(); }
    Form1& form() { return windows.form1(); }
    // Clicks a point inside the key's rounded mask; startup_placesTheWindowsAndAppliesTheDefaults
    // checks that the mask contains this point.
    void key(int index) { QTest::mouseClick(&ctl().CommandButton1(index), Qt::LeftButton, {}, QPoint(15, 13)); }
    void keypadFront()
    {
        // The double click toggles between the two entry frames, so it is sent just when the
        // keypad (mode 0) is not in front; otherwise it would bring up the lists.
        if (ctl().EntryMode() != 0)
            ctl().Frame1_DblClick(0);
    }
    /// Sets route 12 from section 1 on the keypad.
    void setRoute12()
    {
        keypadFront();
        // Key 10 directs the digits to the route and key 11 to the section, so this enters route
        // "12" and section "1".
        for (int k : {10, 1, 2, 11, 1})
            key(k);
        // Command1(1) takes over the keypad's entry; Command1(0) does the same for the lists.
        QTest::mouseClick(&ctl().Command1(1), Qt::LeftButton);
    }

    const DialogSeam::Guard seams; // first made, last gone: the members end in test mode too
    QTemporaryDir dir;
    FakeMedia media;
    FakeSettings settings;
    // Holds references to the media layer and a pointer to the settings, both declared above it
    // and so still alive when it goes.
    AppWindows windows;
    QStringList startupLog;
    bool ended = false;
};

// Compares the strip with the display's current background colour. A colour change alone therefore
// does not make an erased strip count as filled.
bool stripIsBlank(const ChimeiCtl_DX& chimei)
{
    const QImage& strip = chimei.stripImage();
    const QColor back = OleColor::toQColor(chimei.BackColor());
    // Every second row and column is looked at, a quarter of the pixels, which keeps the check
    // short and still meets strokes of normal width.
    for (int y = 0; y < strip.height(); y += 2)
        for (int x = 0; x < strip.width(); x += 2)
            if (strip.pixelColor(x, y) != back)
                return false;
    return true;
}

} // namespace

// Each test works on windows of its own, mostly through App. Clicks go through real mouse events
// where the path from the mouse matters, and handlers are called directly where their effect is
// enough.
class OperatorPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startup_placesTheWindowsAndAppliesTheDefaults()
    {
        App app;
        QCOMPARE(app.form().pos(), QPoint(0, 0));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Its frame is not known before it is shown: the room a window manager's frame usually
        // takes is left at the corner.
        const QRect frame = app.ctl().frameGeometry();
        QVERIFY(screen.contains(frame));
        const QPoint gap = screen.bottomRight() - frame.bottomRight();
        // The containment check above rules out a negative gap, so the panel stands in the corner
        // with at most the allowance free on each side.
        QVERIFY(gap.x() <= PanelReach::kFrameAllowance.width() && gap.y() <= PanelReach::kFrameAllowance.height());
        QCOMPARE(app.ctl().windowTitle(), QStringLiteral("集中操作盤"));
        QCOMPARE(app.form().windowTitle(), QStringLiteral("カリオ - 型番:") + programName());
        QCOMPARE(app.ctl().size(), QSize(353, 173));
        QVERIFY(!app.windows.option().isVisible());
        QVERIFY(app.form().isVisible() && app.ctl().isVisible());
        // The display window is cut to this region, so what lies beyond 543 by 283 pixels is
        // neither seen nor clickable.
        QCOMPARE(app.form().mask(), QRegion(0, 0, 543, 283));
        for (int i = 1; i <= 18; ++i) {
            QVERIFY(!app.form().lblSeiriNum(i).isHidden());
            QCOMPARE(LabelColor::get(app.form().lblSeiriNum(i)), 0xFFFFFF);
            QCOMPARE(app.form().Degit(i).Value().toInt(), 0);
        }
        QCOMPARE(app.form().lblSeiriNum(18).text(), QStringLiteral("１８"));
        // The keys are rounded: their corners and raised borders are cut away.
        const QRegion key = app.ctl().CommandButton1(5).mask();
        // This is the point App::key clicks; if the mask left it out, the keypad tests would miss
        // the keys.
        QVERIFY(key.contains(QPoint(15, 13)));
        QVERIFY(!key.contains(QPoint(1, 1)) && !key.contains(QPoint(2, 2)) && !key.contains(QPoint(28, 25)));
        // Before the first route setting the stepping and the display clear cannot be used.
        QVERIFY(!app.ctl().Command2(0).isEnabled() && !app.ctl().Command2(1).isEnabled());
        QVERIFY(!app.ctl().Check1().isEnabled());
        // Without a speech engine the announcements stay off.
        QCOMPARE(app.ctl().grpQ_Tape().Caption(), QStringLiteral("音合使用不可"));
        QVERIFY(!app.ctl().grpQ_Tape().isEnabled());
        // The sound channels are closed first, the settings file is read last.
        QCOMPARE(app.startupLog.mid(0, 4), (QStringList{QStringLiteral("close ") + alias(QStringLiteral("S1")),
                                                        QStringLiteral("close ") + alias(QStringLiteral("S2")),
                                                        QStringLiteral("close ") + alias(QStringLiteral("S3")),
                                                        QStringLiteral("close ") + alias(QStringLiteral("S4"))}));
        QCOMPARE(app.startupLog.last(), QStringLiteral("LoadIniFile"));
    }

    void keypad_setsRoute12Section5()
    {
        App app;
        app.keypadFront();
        // Route "12" and section "5", with keys 10 and 11 naming the target of the digits that
        // follow.
        for (int k : {10, 1, 2, 11, 5})
            app.key(k);
        QCOMPARE(app.ctl().Label2(0).text(), QStringLiteral("12"));
        QCOMPARE(app.ctl().Label2(2).text(), QStringLiteral("5"));
        QTest::mouseClick(&app.ctl().Command1(1), Qt::LeftButton);
        // No message box means the route file in the temporary folder was found and read without
        // complaint.
        QVERIFY(MsgBox::shown().isEmpty());
        RouteState& route = app.windows.route();
        QCOMPARE(route.RouteNumber, QStringLiteral("12"));
        // QCOMPARE needs both sides to have the same type, hence the int16_t around the number.
        QCOMPARE(route.SectionNumber, int16_t(5));
        QCOMPARE(route.CurrentStop, int16_t(5));
        // Record 5 on the display from cell 5 on: Fare(i) = 500 + i.
        QCOMPARE(app.form().Degit(5).Value().toInt(), 505);
        QCOMPARE(app.form().Degit(18).Value().toInt(), 518);
        // Cells before the starting section stay at 0: starting from section 5 leaves cells 1 to 4
        // without a fare.
        QCOMPARE(app.form().Degit(4).Value().toInt(), 0);
        QVERIFY(app.ctl().Command2(1).isEnabled());
        // Every key played the reset sound on S1, the route setting its own.
        QCOMPARE(app.media.log.count(QStringLiteral("open %1 reset.wav").arg(alias(QStringLiteral("S1")))), 5);
        QCOMPARE(app.media.log.count(QStringLiteral("open %1 route.wav").arg(alias(QStringLiteral("S1")))), 1);
    }

    void keypad_limitsAndTargets_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("section");
        // The sixth digit is dropped rather than pushing out the first: 1 2 3 4 5 6 leaves 12345.
        QTest::newRow("six route digits keep five")
            << QList<int>{10, 1, 2, 3, 4, 5, 6} << QStringLiteral("12345") << QString();
        QTest::newRow("four section digits keep three")
            << QList<int>{11, 9, 8, 7, 6} << QString() << QStringLiteral("987");
        // Without a target key the section is the target, so 4 and 2 make section 42 and the route
        // stays empty.
        QTest::newRow("digits right after start go to the section")
            << QList<int>{4, 2} << QString() << QStringLiteral("42");
        // Route 77 and section 3 are entered, then key 10 empties the route and the 8 starts it
        // anew. The section keeps its 3.
        QTest::newRow("系統 clears the route and starts it again")
            << QList<int>{10, 7, 7, 11, 3, 10, 8} << QStringLiteral("8") << QStringLiteral("3");
    }
    void keypad_limitsAndTargets()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, route);
        QFETCH(QString, section);
        App app;
        app.keypadFront();
        for (int k : keys)
            app.key(k);
        QCOMPARE(app.ctl().Label2(0).text(), route);
        QCOMPARE(app.ctl().Label2(2).text(), section);
    }

    void lists_setTheRouteAndPlayTheirSounds()
    {
        App app;
        const QString s1 = alias(QStringLiteral("S1"));
        // The lists hold the digits 0 … 9 and start without a selection.
        QCOMPARE(app.ctl().List2(0).count(), 10);
        QVERIFY(app.ctl().List2(0).selectedText().isEmpty());
        // One digit for each of the five route lists. Row n holds digit n, so the digit can serve
        // as the row number.
        const QString routeDigits = QStringLiteral("00012");
        for (int i = 0; i < 5; ++i) {
            app.ctl().List2(i).selectRow(routeDigits.mid(i, 1).toInt());
            // The ending 0 says the sound does not wait, so choosing digits quickly is not held up
            // by it.
            QCOMPARE(app.media.log.last(), QStringLiteral("play %1 0").arg(s1));
            QCOMPARE(app.media.log.at(app.media.log.size() - 2), QStringLiteral("open %1 reset.wav").arg(s1));
        }
        for (int i = 0; i < 3; ++i) {
            // The section lists get 0, 0 and 3, which makes section 3. Unlike the route lists they
            // play the route sound.
            app.ctl().List3(i).selectRow(i == 2 ? 3 : 0);
            QCOMPARE(app.media.log.at(app.media.log.size() - 2), QStringLiteral("open %1 route.wav").arg(s1));
        }
        QTest::mouseClick(&app.ctl().Command1(0), Qt::LeftButton);
        // The lists keep their leading zeros in the route number, where the keypad's entry gives
        // plain "12".
        QCOMPARE(app.windows.route().RouteNumber, QStringLiteral("00012"));
        QCOMPARE(app.windows.route().CurrentStop, int16_t(3));
    }

    void list_wheelMovesTheSelection()
    {
        App app;
        DigitList& list = app.ctl().List3(1);
        // The click selects the first row, which gives the wheel a known place to start from.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(list.selectedText(), QStringLiteral("0"));
        // An angle of −120 is one wheel notch toward the user. It is sent twice below, so the
        // selection goes from 0 to 2.
        QWheelEvent down(QPointF(5, 8), list.mapToGlobal(QPointF(5, 8)), {}, QPoint(0, -120), Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
        // Sent to the viewport, since that is the widget under the pointer in a scrolling list.
        QApplication::sendEvent(list.viewport(), &down);
        QApplication::sendEvent(list.viewport(), &down);
        QCOMPARE(list.selectedText(), QStringLiteral("2"));
        // The selected digit is the one in view.
        QCOMPARE(list.indexAt(QPoint(3, 3)).row(), 2);
    }

    void sliders_runReversedAndDriveTheStopNameDisplay_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("leftEnd");
        QTest::addColumn<int>("rightEnd");
        // The left end has the larger value, so the slider runs against the usual direction.
        QTest::newRow("speed") << 0 << 2000 << 1;
        QTest::newRow("start wait") << 1 << 3000 << 0;
    }
    void sliders_runReversedAndDriveTheStopNameDisplay()
    {
        QFETCH(int, index);
        QFETCH(int, leftEnd);
        QFETCH(int, rightEnd);
        App app;
        QScrollBar& bar = app.ctl().HScroll1(index);
        QCOMPARE(bar.value(), rightEnd);
        QCOMPARE(app.ctl().Label1(index).text(), QString::number(rightEnd));
        // Away from both ends, so that one step either way is possible: (2000 + 1) / 2 gives 1000
        // and (3000 + 0) / 2 gives 1500.
        bar.setValue((leftEnd + rightEnd) / 2);
        const int middle = bar.value();
        // The arrow at the left end moves the value toward the left end's value.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(3, bar.height() / 2));
        // Both rows have the larger value at the left, so the left arrow adds one, for instance
        // 1000 to 1001 for the speed.
        QCOMPARE(bar.value(), middle + (leftEnd > rightEnd ? 1 : -1));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 3, bar.height() / 2));
        QCOMPARE(bar.value(), middle);
        // The maximum lies at the left end because the slider is reversed; the label and the stop
        // name display must both follow.
        bar.triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(app.ctl().Label1(index).text(), QString::number(leftEnd));
        ChimeiCtl_DX& chimei = app.form().ChimeiCtl();
        if (index == 0)
            QCOMPARE(int(chimei.Speed()), leftEnd);
        else
            QCOMPARE(int(chimei.ScrollStartWait()), leftEnd);
        bar.triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(app.ctl().Label1(index).text(), QString::number(rightEnd));
        // Either slider's change sets both values.
        QCOMPARE(int(chimei.Speed()), app.ctl().HScroll1(0).value());
        QCOMPARE(int(chimei.ScrollStartWait()), app.ctl().HScroll1(1).value());
    }

    void frames_standAtTheirDesignedPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // Twips ÷ 15 to the nearest pixel: the entry frames start 60 twips above the window's top.
        QTest::newRow("Frame1(0)") << QStringLiteral("Frame1(0)") << QRect(2, -4, 133, 175);
        QTest::newRow("Frame1(1)") << QStringLiteral("Frame1(1)") << QRect(2, -4, 133, 175);
        QTest::newRow("grpQ_Tape") << QStringLiteral("grpQ_Tape(0)") << QRect(139, 84, 86, 85);
        QTest::newRow("Frame2") << QStringLiteral("Frame2(0)") << QRect(231, 4, 113, 48);
        QTest::newRow("Frame6") << QStringLiteral("Frame6(0)") << QRect(230, 52, 115, 94);
    }

    void frames_standAtTheirDesignedPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        // The panel is made on its own, without AppWindows or settings, so the places are those
        // the constructor gives.
        frmCtl ctl;
        // Looks among direct children, whose geometry is in the panel's own coordinates and can be
        // compared with the table.
        const auto* frame = ctl.findChild<PanelFrame*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(frame);
        QCOMPARE(frame->geometry(), place);
    }

    void tapeButtons_tellTheNextAndThePreviousAnnouncement()
    {
        App app;
        frmCtl& ctl = app.ctl();
        // No announcements: nothing to tell.
        QCOMPARE(ctl.tapeStepText(1), QString());
        // The second text is in quotes because it has a comma in it. A reader that split at each
        // comma would show just "Second".
        app.writeFile(QStringLiteral("12tp.csv"), "First stop,0,0\r\n\"Second, please\",0,0\r\n");
        // The folder is passed with its closing slash, and the route "12" leads to the file
        // 12tp.csv.
        app.windows.tape().LoadTapeData(app.dir.path() + QLatin1Char('/'), QStringLiteral("12"));
        QCOMPARE(app.windows.tape().GetTapeCount(), 2);

        // Sends the event a resting mouse would cause and returns the text shown, or an empty
        // string when no tooltip is up.
        const auto tooltipOf = [](QWidget& button) {
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(&button, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // Before the first step the position is ahead of the list, so the next text is the first
        // one and there is no previous one.
        QCOMPARE(ctl.tapeStepText(1), QStringLiteral("First stop"));
        QCOMPARE(ctl.tapeStepText(0), QString());
        ctl.cmdTapeNext_Click();
        QCOMPARE(ctl.tapeStepText(1), QStringLiteral("Second, please"));
        // After one step the first announcement is the current one, so there is nothing before it.
        QCOMPARE(ctl.tapeStepText(0), QString()); // "戻し" stays on the first one
        ctl.cmdTapeNext_Click();
        QCOMPARE(ctl.tapeStepText(1), QString()); // "送り" stays on the last one
        QCOMPARE(ctl.tapeStepText(0), QStringLiteral("First stop"));
        ctl.show();
        // A tooltip is tied to a widget on the screen, so the panel has to be exposed before the
        // events are sent.
        QVERIFY(QTest::qWaitForWindowExposed(&ctl));
        QCOMPARE(tooltipOf(ctl.cmdTapeBack()), QStringLiteral("First stop"));
        // Nothing to tell: the tooltip goes (after its fading).
        tooltipOf(ctl.cmdTapeNext());
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void keypadSeparator_standsOnTheDigitsMiddle()
    {
        frmCtl ctl;
        // The keypad frame must lie in front, or the picture would show the lists in its place.
        ctl.Frame1(1).raise();
        ctl.Label2(0).setText(QStringLiteral("12"));
        ctl.Label2(2).setText(QStringLiteral("3"));
        // The orange ink of each label, in the panel's pixels: the top and bottom rows it covers.
        const QImage shot = ctl.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Returns the first and last row with orange ink. A label without such ink gives the
        // picture's height and −1, which the check after the two calls rejects. Label coordinates
        // are used directly as pixels, which holds at a device pixel ratio of 1.
        const auto inkRows = [&shot, &ctl](const QLabel& label) {
            const QRect area(label.mapTo(&ctl, QPoint(0, 0)), label.size());
            int top = shot.height();
            int bottom = -1;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Wide limits rather than one exact colour, so the softened edges of the
                    // glyphs count as ink too.
                    if (c.red() > 150 && c.green() > 50 && c.green() < 200 && c.blue() < 100) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            return std::pair(top, bottom);
        };
        // Adding top and bottom gives twice the middle and avoids halves. Digits in rows 20 to 31
        // give 51, a dash in rows 26 to 27 gives 53: a difference of 2, one pixel, which still
        // passes.
        const auto [digitTop, digitBottom] = inkRows(ctl.Label2(0));
        const auto [dashTop, dashBottom] = inkRows(ctl.Label2(1));
        QVERIFY(digitBottom > digitTop && dashBottom >= dashTop);
        // Middles in half pixels: at most one pixel apart.
        QVERIFY2(std::abs((digitTop + digitBottom) - (dashTop + dashBottom)) <= 2,
                 qPrintable(QStringLiteral("digits %1…%2, dash %3…%4")
                                .arg(digitTop)
                                .arg(digitBottom)
                                .arg(dashTop)
                                .arg(dashBottom)));
    }

    void frameDoubleClick_switchesTheEntry()
    {
        App app;
        frmCtl& ctl = app.ctl();
        const QPoint probe(50, 150); // inside both frames, on their own surfaces
        // childAt gives the topmost child at the point, which may be the frame or something inside
        // it. isAncestorOf is false for the widget itself, hence the second comparison.
        QVERIFY(ctl.Frame1(0).isAncestorOf(ctl.childAt(probe)) || ctl.childAt(probe) == &ctl.Frame1(0));
        QTest::mouseDClick(&ctl.Frame1(0), Qt::LeftButton, {}, QPoint(10, 140));
        // Mode 0 means the keypad frame, Frame1(1), is in front; mode 1 means the lists in
        // Frame1(0). The frame's index and the mode are opposite.
        QCOMPARE(ctl.EntryMode(), int16_t(0));
        QVERIFY(ctl.Frame1(1).isAncestorOf(ctl.childAt(probe)) || ctl.childAt(probe) == &ctl.Frame1(1));
        QTest::mouseDClick(&ctl.Frame1(1), Qt::LeftButton, {}, QPoint(10, 140));
        QCOMPARE(ctl.EntryMode(), int16_t(1));
        QVERIFY(ctl.Frame1(0).isAncestorOf(ctl.childAt(probe)) || ctl.childAt(probe) == &ctl.Frame1(0));
    }

    void versionBox_showsTheBuildAndDisablesTheDisplay()
    {
        // The text ends in a line break, so splitting gives an empty sixth entry after the five
        // lines.
        const QStringList lines = frmCtl::versionText(2031).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6); // five lines, each ended by CR LF
        QCOMPARE(lines[0], QStringLiteral("機種：") + programName());
        QVERIFY(lines[1].startsWith(QStringLiteral("バージョン：")));
        QVERIFY(lines[1].endsWith(QStringLiteral("  ServiceRelease 1")));
        QVERIFY(QRegularExpression(QStringLiteral("^バージョン：\\d+\\.\\d+\\.\\d+  ServiceRelease 1$"))
                    .match(lines[1])
                    .hasMatch());
        QVERIFY(lines[2].isEmpty());
        QVERIFY(!lines[3].isEmpty());
        QVERIFY(lines[4].endsWith(QStringLiteral("2031")));
        QVERIFY(lines[5].isEmpty());

        App app;
        // Starts as true, so the check after the click fails if the inspection did not run.
        bool formEnabled = true;
        QString shown;
        // Capturing by reference works because the click returns only after the dialog is closed,
        // while these variables still exist.
        whenModal([&](QWidget* modal) {
            formEnabled = app.form().isEnabled();
            if (auto* box = qobject_cast<VersionDialog*>(modal)) {
                shown = box->shownText();
                box->accept();
            }
        });
        QTest::mouseClick(&app.ctl().Command8(), Qt::LeftButton);
        QVERIFY(!formEnabled);
        QVERIFY(app.form().isEnabled());
        // The dialog shows the text with plain line feeds, unlike the CR LF pairs that versionText
        // returns.
        QVERIFY(shown.startsWith(QStringLiteral("機種：") + programName() + u'\n'));
        QVERIFY(shown.endsWith(QString::number(QDate::currentDate().year())));
    }

    void options_whileTheDisplayIsBlank_keepItBlank()
    {
        App app;
        app.setRoute12();
        // Makes sure there is a name on the strip first; otherwise the blank checks below would
        // prove nothing.
        QVERIFY(!stripIsBlank(app.form().ChimeiCtl()));
        QTest::mouseClick(&app.ctl().Check1(), Qt::LeftButton);
        QVERIFY(app.ctl().Check1().isChecked());
        QVERIFY(stripIsBlank(app.form().ChimeiCtl()));
        // The options stay reachable while the display is blank, which is what makes the rest of
        // this test possible.
        QVERIFY(app.ctl().Command4().isEnabled());

        bool bothDisabled = false;
        QWidget* shownModal = nullptr;
        whenModal([&](QWidget* modal) {
            bothDisabled = !app.form().isEnabled() && !app.ctl().isEnabled();
            shownModal = modal;
            // Command4 of the options dialog is its OK button; the button of the same name on the
            // panel opens the dialog.
            app.windows.option().Command4().click();
        });
        QTest::mouseClick(&app.ctl().Command4(), Qt::LeftButton);
        QCOMPARE(shownModal, static_cast<QWidget*>(&app.windows.option()));
        QVERIFY(bothDisabled);
        QVERIFY(app.form().isEnabled() && app.ctl().isEnabled());
        // Taking over the options writes to the display again, and this must not bring the stop
        // name back while Check1 is down.
        QVERIFY(stripIsBlank(app.form().ChimeiCtl()));

        // Released, the stop comes back.
        QTest::mouseClick(&app.ctl().Check1(), Qt::LeftButton);
        QVERIFY(!stripIsBlank(app.form().ChimeiCtl()));
    }

    void options_ok_redrawsTheStopName()
    {
        App app;
        app.setRoute12();
        app.windows.option().Command9(0).setBackColor(0x202020);
        // Set up before the handler is called, since Command4_Click does not return until the
        // dialog has been closed.
        whenModal([&](QWidget*) { app.windows.option().Command4().click(); });
        app.ctl().Command4_Click();
        ChimeiCtl_DX& chimei = app.form().ChimeiCtl();
        QCOMPARE(chimei.BackColor(), 0x202020);
        QVERIFY(!stripIsBlank(chimei)); // the colour write erased it; the name was drawn again
    }

    void optionsReadAtUse_actAtTheNextStep_pushedOptionsOnlyAfterOk()
    {
        App app;
        app.setRoute12();
        frmOption& option = app.windows.option();
        // Read at the moment of use: the stop's position in cell 18, from the next step on.
        option.Check3(0).setValue(1);
        // The list counts from 0 and the cells from 1, so index 17 is cell 18.
        option.Combo4(0).setListIndex(17);
        // Pushed by SetProp: the digits' lit colour.
        option.Command8(2).setBackColor(0x0000FF);
        QTest::mouseClick(&app.ctl().Command2(1), Qt::LeftButton);
        // The step goes from stop 1 to stop 2, so cell 18 shows the position 2 in place of its
        // fare 218.
        QCOMPARE(app.form().Degit(18).Value().toInt(), 2);
        // The new colour stands in the dialog but has not been pushed, so the digits keep the
        // earlier one even after a step.
        QCOMPARE(app.form().Degit(1).DegitForeColor(), 0x72D2F8);

        whenModal([&](QWidget*) { option.Command4().click(); });
        app.ctl().Command4_Click();
        // After OK the pushed colour must have reached each of the eighteen cells.
        for (int i = 1; i <= 18; ++i)
            QCOMPARE(app.form().Degit(i).DegitForeColor(), 0x0000FF);
    }

    void pictureErrorOnOk_isOwnedByAWindowThatCanAnswerIt()
    {
        App app;
        frmOption& option = app.windows.option();
        // The file exists but holds plain text, so the failure comes from reading the picture and
        // not from a missing file.
        app.writeFile(QStringLiteral("panel.bmp"), QByteArray("not a picture"));
        option.Option3(1).setValue(true);
        option.Option3(6).setValue(true);
        option.txtSelectPanel(0).setText(app.dir.filePath(QStringLiteral("panel.bmp")));
        whenModal([&](QWidget*) { option.Command4().click(); });
        app.ctl().Command4_Click();
        // One box in all: the failure is reported once, although the picture may be used in
        // several places.
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(MsgBox::shown().front().text.contains(QStringLiteral("481")));
        // The display and the panel are disabled meanwhile: the box belongs to the options dialog.
        QCOMPARE(MsgBox::shown().front().owner, static_cast<QWidget*>(&option));
    }

    void previewToggle_widensAndNarrowsThePanel()
    {
        App app;
        PanelButton& toggle = app.ctl().Check4();
        QCOMPARE(toggle.toolTip(), QStringLiteral("整理券プレビューを開きます"));
        QTest::mouseClick(&toggle, Qt::LeftButton);
        // The window itself grows from 353 to 594 pixels, and the second click must restore the
        // exact width.
        QCOMPARE(app.ctl().width(), 594);
        QCOMPARE(toggle.text(), QStringLiteral("<<"));
        QCOMPARE(toggle.toolTip(), QStringLiteral("整理券プレビューを隠します"));
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(app.ctl().width(), 353);
        QCOMPARE(toggle.text(), QStringLiteral(">>"));
    }

    void startup_makesTheSpeechEngineAfterThePanelsFirstPaint()
    {
        // App is not used here because it completes the startup itself, and this test is about
        // when that happens on its own.
        MsgBox::beginTestMode();
        FakeMedia media;
        int engines = 0;
        AppWindows windows(media, [&engines] {
            ++engines;
            return std::unique_ptr<SpeechEngine>(std::make_unique<NullSpeechEngine>());
        });
        // Without a store no settings are read, so nothing but the startup sequence is at work.
        windows.setSettingsStore(nullptr);
        windows.start();
        // start() returns before an engine exists, so a slow speech system cannot hold up the
        // first display.
        QCOMPARE(engines, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&windows.ctl()));
        // The engine is made later from the event loop, so the check is repeated for a while
        // instead of being done once.
        QTRY_COMPARE(engines, 1);
        QCOMPARE(windows.ctl().grpQ_Tape().Caption(), QStringLiteral("音合使用不可"));
        // A second call has to change nothing, since both the first paint and a caller such as App
        // may ask for it.
        windows.completeStartup(); // once only
        QCOMPARE(engines, 1);
        MsgBox::endTestMode();
    }

    void startup_buildsTheOptionsDialogAfterThePanelsFirstPaint_changingNoSettingNorTheDisplay()
    {
        // The demo's settings: folders, sounds, colours, the lead-in, a panel picture.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905.in4"));
        // Works on a copy, so the demo's file stays as it is whatever the store writes.
        QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/demo/905.in4"), path));
        MsgBox::beginTestMode();
        const auto makeEngine = [] { return std::unique_ptr<SpeechEngine>(std::make_unique<NullSpeechEngine>()); };
        // Takes a picture of the display with both clock digits painted black; the time may move
        // on between two pictures and would make them differ.
        const auto display = [](AppWindows& windows) {
            QImage shot = windows.form1().grab().toImage().convertToFormat(QImage::Format_RGB32);
            QPainter painter(&shot);
            for (int i = 0; i < 2; ++i)
                painter.fillRect(windows.form1().TimeDegit(i).geometry(), Qt::black);
            return shot;
        };
        // Saves the current settings under a name of its own and returns the file's bytes, or
        // nothing if it cannot be opened. Comparing bytes catches a change in any saved setting.
        const auto saved = [&dir](AppWindows& windows, const QString& name) {
            const QString file = dir.filePath(name);
            mdlIniIoEx::SaveIniFile(windows.settingsTargets(), file);
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };

        // The file loaded into a dialog that was there from the beginning.
        FakeMedia media;
        QImage shownWithDialog;
        QByteArray settingsWithDialog;
        {
            AppWindows windows(media, makeEngine);
            FileStore store(windows, path);
            windows.setSettingsStore(&store);
            // Asking for the dialog builds it, so here it exists before start() reads the settings
            // into it.
            windows.option();
            windows.start();
            shownWithDialog = display(windows);
            settingsWithDialog = saved(windows, QStringLiteral("with.in4"));
        }
        // Two failed saves would both give empty bytes and compare as equal, so the reference has
        // to hold something.
        QVERIFY(!settingsWithDialog.isEmpty());

        AppWindows windows(media, makeEngine);
        FileStore store(windows, path);
        windows.setSettingsStore(&store);
        windows.start();
        // optionsBuilt() asks without building. Calling option() here would create the dialog and
        // spoil the test.
        QVERIFY(!windows.optionsBuilt());
        QCOMPARE(display(windows), shownWithDialog);
        // The settings must come out complete although there is no dialog to hold them yet.
        QCOMPARE(saved(windows, QStringLiteral("before.in4")), settingsWithDialog);
        // Neither drawing the display nor saving may have built the dialog as a side effect.
        QVERIFY(!windows.optionsBuilt());

        QVERIFY(QTest::qWaitForWindowExposed(&windows.ctl()));
        QTRY_VERIFY(windows.optionsBuilt());
        QVERIFY(windows.option().captionsFitted());
        // The late dialog takes over the settings already in force; both comparisons show that
        // nothing was changed by it.
        QCOMPARE(display(windows), shownWithDialog);
        QCOMPARE(saved(windows, QStringLiteral("after.in4")), settingsWithDialog);
        // The ticket page shows the plug-in the settings name.
        QVERIFY(windows.option().List1().count() > 0);
    }

    void startup_fitsTheOptionsFacesAfterThePanelsFirstPaint_changingNoSettingNorTheDisplay()
    {
        // The demo's settings: folders, sounds, colours, the lead-in, a panel picture.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905.in4"));
        QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/demo/905.in4"), path));
        MsgBox::beginTestMode();
        FakeMedia media;
        AppWindows windows(media, [] { return std::unique_ptr<SpeechEngine>(std::make_unique<NullSpeechEngine>()); });
        FileStore store(windows, path);
        windows.setSettingsStore(&store);
        windows.start();
        // Builds the dialog early, ahead of the first paint; the fitting of its captions is still
        // left for later.
        frmOption& option = windows.option();
        QVERIFY(!option.captionsFitted());

        // The display and the settings as the start left them, the clock's digits left out.
        const auto display = [&windows] {
            QImage shot = windows.form1().grab().toImage().convertToFormat(QImage::Format_RGB32);
            QPainter painter(&shot);
            for (int i = 0; i < 2; ++i)
                painter.fillRect(windows.form1().TimeDegit(i).geometry(), Qt::black);
            return shot;
        };
        // Returns the bytes the current settings would be saved as, or nothing when the file
        // cannot be read.
        const auto saved = [&windows, &dir](const QString& name) {
            const QString file = dir.filePath(name);
            mdlIniIoEx::SaveIniFile(windows.settingsTargets(), file);
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QImage shownBefore = display();
        const QByteArray settingsBefore = saved(QStringLiteral("before.in4"));
        QVERIFY(!settingsBefore.isEmpty());

        QVERIFY(QTest::qWaitForWindowExposed(&windows.ctl()));
        QTRY_VERIFY(option.captionsFitted());
        QCOMPARE(display(), shownBefore);
        QCOMPARE(saved(QStringLiteral("after.in4")), settingsBefore);

        // The style and the faces are those of a dialog that got them while it was built, though
        // the settings have changed some of the texts since.
        const frmOption built(nullptr, frmOption::CaptionFitting::WhileBuilding);
        int compared = 0;
        for (const QWidget* control : built.findChildren<QWidget*>()) {
            const QString key = control->objectName();
            // Controls are paired by object name. Children without a name, or with one the dialog
            // does not know, are passed over.
            const QWidget* ours = key.isEmpty() ? nullptr : option.control(key);
            if (ours == nullptr)
                continue;
            QVERIFY2(ours->font() == control->font(), qPrintable(key));
            // Compares pointers, so both controls must use the very same style object and not just
            // an equal one.
            QVERIFY2(ours->style() == control->style(), qPrintable(key));
            // The greyed captions (the colour buttons' own colours come from the settings).
            for (const QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Light})
                QVERIFY2(ours->palette().color(QPalette::Disabled, role) ==
                             control->palette().color(QPalette::Disabled, role),
                         qPrintable(key));
            ++compared;
        }
        // Guards against a loop that passes because hardly any names matched.
        QVERIFY(compared > 100);
        QCOMPARE(option.palette(), built.palette());
        MsgBox::endTestMode();
    }

    void previewToggle_keepsTheWidePanelOnTheScreen()
    {
        App app;
        frmCtl& ctl = app.ctl();
        // The available area leaves out task bars and the like, so it can be smaller than the
        // screen the startup test uses.
        const QRect area = ctl.screen()->availableGeometry();
        // At the area's bottom-right corner, where the panel opens by default.
        const QPoint corner(area.right() + 1 - ctl.frameGeometry().width(),
                            area.bottom() + 1 - ctl.frameGeometry().height());
        // QRect::right() is the last column inside, hence the + 1: an area from 0 to 1919 and a
        // frame 353 wide put the left edge at 1567.
        ctl.move(corner);
        QTest::mouseClick(&ctl.Check4(), Qt::LeftButton);
        QVERIFY(area.contains(ctl.frameGeometry()));
        // Widening in the corner moves the panel left by just the width it gains, so the right
        // edge stays put.
        QCOMPARE(ctl.frameGeometry().right(), area.right());
        QTest::mouseClick(&ctl.Check4(), Qt::LeftButton);
        // Narrowing undoes that move, so opening and closing the preview leaves the panel where it
        // was.
        QCOMPARE(ctl.pos(), corner);

        // Moved by the user while wide: "<<" narrows where it stands.
        QTest::mouseClick(&ctl.Check4(), Qt::LeftButton);
        // The move makes the remembered place out of date; going back to it would make the panel
        // jump away from where the user put it.
        ctl.move(ctl.pos() - QPoint(100, 0));
        const QPoint moved = ctl.pos();
        QTest::mouseClick(&ctl.Check4(), Qt::LeftButton);
        QCOMPARE(ctl.pos(), moved);
    }

    void restart_afterQuittingWide_narrowsInPlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905.in4"));
        // Outlives the first program, so its last position can be compared with that of the
        // second.
        QPoint wide;
        {
            App app;
            FileStore store(app.windows, path);
            app.windows.setSettingsStore(&store);
            const QRect area = app.ctl().screen()->availableGeometry();
            // The right edge stands at the area's edge, so widening has to move the panel to the
            // left.
            app.ctl().move(area.right() + 1 - app.ctl().frameGeometry().width(), area.top() + 10);
            QTest::mouseClick(&app.ctl().Check4(), Qt::LeftButton);
            wide = app.ctl().pos();
            MsgBox::setNextAnswer(MsgBox::Answer::Yes);
            // Closing with the answer Yes saves the settings, among them the panel's place and
            // width at that moment.
            app.ctl().close();
            QVERIFY(app.ended);
        }
        // The first App has ended the test mode by now, so it is begun again for the second
        // program.
        MsgBox::beginTestMode();
        FakeMedia media;
        AppWindows windows(media, [] { return std::unique_ptr<SpeechEngine>(std::make_unique<NullSpeechEngine>()); });
        FileStore store(windows, path);
        windows.setSettingsStore(&store);
        windows.start();
        windows.completeStartup();
        frmCtl& ctl = windows.ctl();
        // The left edge as it stood at quit, widened and moved.
        QCOMPARE(ctl.pos(), wide);
        QCOMPARE(ctl.width(), frmCtl::kWideWidth);
        QTest::mouseClick(&ctl.Check4(), Qt::LeftButton);
        QCOMPARE(ctl.width(), frmCtl::kNarrowWidth);
        // The second program did not make the move to the left itself, so it has none to undo and
        // narrows from the same left edge.
        QCOMPARE(ctl.pos(), wide);
        MsgBox::endTestMode();
    }

    void sliders_thumbStandsOutFromTheGroove()
    {
        App app;
        for (int i = 0; i < 2; ++i) {
            QScrollBar& bar = app.ctl().HScroll1(i);
            // Puts the thumb in the middle, which leaves groove on both sides of it.
            bar.setValue((bar.minimum() + bar.maximum()) / 2);
            const QImage shot = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QStyleOptionSlider option;
            // The option is filled by hand because the scroll bar's own initStyleOption is
            // protected.
            option.initFrom(&bar);
            option.orientation = bar.orientation();
            option.minimum = bar.minimum();
            option.maximum = bar.maximum();
            option.sliderPosition = bar.sliderPosition();
            option.sliderValue = bar.value();
            option.pageStep = bar.pageStep();
            option.singleStep = bar.singleStep();
            // The sliders run reversed. Without this flag the style would work out the thumb's
            // place for the opposite direction.
            option.upsideDown = bar.invertedAppearance();
            const QRect thumb =
                bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
            // A thumb narrower than this would leave no face between its edges to sample.
            QVERIFY(thumb.width() >= 4);
            // The face in the button grey, a white top edge, a near-black bottom edge.
            QCOMPARE(shot.pixel(thumb.center()) & 0xFFFFFF, ClassicScrollBar::kFace);
            QCOMPARE(shot.pixel(thumb.center().x(), thumb.top()) & 0xFFFFFF, 0xFFFFFFu);
            QVERIFY(qGray(shot.pixel(thumb.center().x(), thumb.bottom())) < 0x50);
            // The groove beside it is dithered: white and grey alternate.
            const int x = thumb.left() > bar.width() / 2 ? thumb.left() - 6 : thumb.right() + 6;
            const int y = bar.height() / 2;
            // Two neighbouring pixels must differ, which a groove in one flat colour would not
            // give.
            QVERIFY(shot.pixel(x, y) != shot.pixel(x + 1, y));
        }
    }

    void backlightSwitch_coloursTheLabels()
    {
        App app;
        QTest::mouseClick(&app.ctl().Option4(1), Qt::LeftButton);
        QVERIFY(app.ctl().Option4(1).isChecked() && !app.ctl().Option4(0).isChecked());
        for (int i = 1; i <= 18; ++i)
            QCOMPARE(LabelColor::get(app.form().lblSeiriNum(i)), 0xC0FFC0);
        // The display's picture changes along with the labels, to the one kept for this backlight.
        QCOMPARE(app.form().picture(), app.form().imgRes(1).picture());
    }

    void closeQuestion_no_leavesEverythingRunning()
    {
        App app;
        // The answer is set before close() is called, because the question is asked and answered
        // inside that call.
        MsgBox::setNextAnswer(MsgBox::Answer::No);
        app.ctl().close();
        QCOMPARE(MsgBox::shown().size(), 1);
        const MsgBox::Request& box = MsgBox::shown().front();
        QCOMPARE(box.text, QStringLiteral("カリオを終了しますか？"));
        QCOMPARE(box.caption, QStringLiteral("カリオの終了確認"));
        QCOMPARE(box.icon, MsgBox::Icon::Question);
        QCOMPARE(box.buttons, MsgBox::Buttons::YesNo);
        // Both the test's flag and the windows' own state must say that the program is still
        // running.
        QVERIFY(!app.ended && !app.windows.hasEnded());
        QVERIFY(app.ctl().isVisible() && app.form().isVisible());
        // Settings are saved on the way out and not when the question is asked, so a No leaves the
        // file untouched.
        QVERIFY(!app.media.log.contains(QStringLiteral("SaveIniFile")));
    }

    void closeQuestion_yes_runsTheCloseSequenceInOrder()
    {
        App app;
        // Puts a stop name on the strip, so that finding it blank afterwards shows the close
        // sequence erased it.
        app.setRoute12();
        // Drops the sounds of the route setting, so the whole log can be compared with the close
        // sequence alone.
        app.media.log.clear();
        MsgBox::setNextAnswer(MsgBox::Answer::Yes);
        app.ctl().close();
        QVERIFY(app.ended);
        QVERIFY(stripIsBlank(app.form().ChimeiCtl()));
        // The sound channels are closed before the settings are saved.
        const QStringList expected{QStringLiteral("close ") + alias(QStringLiteral("S1")),
                                   QStringLiteral("close ") + alias(QStringLiteral("S2")),
                                   QStringLiteral("close ") + alias(QStringLiteral("S3")),
                                   QStringLiteral("close ") + alias(QStringLiteral("S4")),
                                   QStringLiteral("SaveIniFile")};
        QCOMPARE(app.media.log, expected);
        QVERIFY(!app.ctl().isVisible() && !app.form().isVisible());
        // After the end nothing acts any more.
        app.ctl().Command2_Click(1);
        // Still stop 1 from the route setting: the step asked for after the end was ignored.
        QCOMPARE(app.windows.route().CurrentStop, int16_t(1));
    }

    void closeDuringTheLampTest_isAnsweredAfterIt_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void closeDuringTheLampTest_isAnsweredAfterIt()
    {
        QFETCH(bool, yes);
        App app;
        // Long enough for the timer below, at 30 ms, to fall inside the hold.
        app.windows.setHoldOverride(300);
        // Starts as true, so the test fails if the timer did not fire at all.
        bool askedDuringHold = true;
        QTimer::singleShot(30, &app.ctl(), [&] {
            app.ctl().close();
            // Right after close() no box may be up: the request is kept and the question waits for
            // the lamp test to end.
            askedDuringHold = !MsgBox::shown().isEmpty();
        });
        MsgBox::setNextAnswer(yes ? MsgBox::Answer::Yes : MsgBox::Answer::No);
        // The hold runs inside this call, and so does the delayed question, so both are over when
        // it returns.
        app.setRoute12();

        QVERIFY(!askedDuringHold);
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().front().text, QStringLiteral("カリオを終了しますか？"));
        QCOMPARE(app.ended, yes);
        if (yes) {
            // The route setting did not go on after the lamp test.
            QVERIFY(!app.ctl().Command2(1).isEnabled());
            // The digits still show the lamp test's pattern, since the route setting was given up
            // at that point.
            QCOMPARE(app.form().Degit(1).shownText(), QStringLiteral("8888"));
        } else {
            QVERIFY(app.ctl().Command2(1).isEnabled());
            // Record 1, cell 1 gives 101: after a No the interrupted route setting is carried
            // through.
            QCOMPARE(app.form().Degit(1).Value().toInt(), 101);
        }
    }

    void closeDuringASynchronousSound_isAnsweredAfterIt()
    {
        App app;
        app.setRoute12();
        app.writeFile(QStringLiteral("step.wav"), QByteArray("RIFF"));
        app.windows.option().txtSelectSound(7).setText(app.dir.filePath(QStringLiteral("step.wav")));
        app.windows.option().Option6(0).setValue(true);
        // Set after the route setting, so the step's sound is the one that can take 300 ms.
        app.media.waitMs = 300;
        bool askedDuringSound = true;
        // The request comes 30 ms into the sound, when BlockingWait in FakeMedia::play is handling
        // events.
        QTimer::singleShot(30, &app.ctl(), [&] {
            app.ctl().close();
            askedDuringSound = !MsgBox::shown().isEmpty();
        });
        MsgBox::setNextAnswer(MsgBox::Answer::Yes);
        // Returns once the sound has ended and the question has been answered; the step is cut
        // short in between.
        QTest::mouseClick(&app.ctl().Command2(1), Qt::LeftButton);
        QVERIFY(!askedDuringSound);
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(app.ended);
        // The step's display change, which comes after the sound, never happened.
        QCOMPARE(app.form().Degit(1).Value().toInt(), 101);
    }

    void restart_restoresTheWindowsAndTheEntryFrame()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905.in4"));
        {
            App app;
            FileStore store(app.windows, path);
            app.windows.setSettingsStore(&store);
            app.ctl().Frame1_DblClick(0); // the keypad in front
            // Places that differ from the defaults, so finding them again proves they came from
            // the file.
            app.form().move(40, 60);
            app.ctl().move(300, 200);
            app.ctl().HScroll1(0).setValue(150);
            MsgBox::setNextAnswer(MsgBox::Answer::Yes);
            app.ctl().close();
            QVERIFY(app.ended);
        }
        QVERIFY(QFileInfo::exists(path));
        // There is no App around this second program, so the test holds a guard itself. It is
        // declared ahead of the windows and therefore goes last.
        const DialogSeam::Guard seams;
        MsgBox::beginTestMode();
        FakeMedia media;
        AppWindows windows(media, [] { return std::unique_ptr<SpeechEngine>(std::make_unique<NullSpeechEngine>()); });
        FileStore store(windows, path);
        windows.setSettingsStore(&store);
        windows.start();
        windows.completeStartup();
        frmCtl& ctl = windows.ctl();
        // Mode 0 was reached by a double click before the close, so the startup's own choice of
        // frame must give way to the saved one.
        QCOMPARE(ctl.EntryMode(), int16_t(0));
        const QPoint probe(50, 150);
        QVERIFY(ctl.Frame1(1).isAncestorOf(ctl.childAt(probe)) || ctl.childAt(probe) == &ctl.Frame1(1));
        QCOMPARE(windows.form1().pos(), QPoint(40, 60));
        QCOMPARE(ctl.pos(), QPoint(300, 200));
        QCOMPARE(ctl.HScroll1(0).value(), 150);
        // Restoring the slider has to reach the stop name display as well, not just the panel.
        QCOMPARE(int(windows.form1().ChimeiCtl().Speed()), 150);
        QVERIFY(MsgBox::shown().isEmpty()); // the file was read without a failure
    }

    void stepping_walksThroughTheRoute()
    {
        App app;
        app.setRoute12();
        for (int stop = 2; stop <= 7; ++stop) {
            QTest::mouseClick(&app.ctl().Command2(1), Qt::LeftButton);
            QCOMPARE(app.windows.route().CurrentStop, int16_t(stop));
            // The fares are 100 times the record plus the cell, so cell 1 goes from 201 at stop 2
            // to 701 at stop 7.
            QCOMPARE(app.form().Degit(1).Value().toInt(), stop * 100 + 1);
        }
        // The route has seven stops, so one more step forward stays at the last.
        QTest::mouseClick(&app.ctl().Command2(1), Qt::LeftButton);
        QCOMPARE(app.windows.route().CurrentStop, int16_t(7));
        // A step back from the end works at once: the extra step forward was not counted.
        QTest::mouseClick(&app.ctl().Command2(0), Qt::LeftButton);
        QCOMPARE(app.windows.route().CurrentStop, int16_t(6));
    }
};

// The moc code for this class is included below because the class is declared in a source file.
QTEST_MAIN(OperatorPanelTest)
#include "test_operator_panel.moc"
