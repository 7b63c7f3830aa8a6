// SPDX-License-Identifier: MIT
// The real 905 on a desktop: its own Xvfb with and without a window manager (openbox), started and
// quit again and again from settings files written for the purpose, its windows measured through the
// X server. Places that hold, places that no screen shows, a scale too large for the screen, the
// panel out from under a large display, and the command line without any display.
#include "core/panel_artwork.h"
#include "settings/settings_record.h"
#include "settings/view_settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_screen.h"

namespace {

constexpr QSize kScreen(1680, 1050);
const QByteArray kPanelName = QByteArrayLiteral("集中操作盤");
const QByteArray kDisplayName = QByteArrayLiteral("カリオ - 型番:905");

constexpr int kTwips = 15;

/// A window and its outer frame: the frame the window manager put around it, or the window itself.
struct Placed
{
    Window client = 0;
    Window outer = 0;
    QRect frame;
};

class DesktopTest : public QObject
{
    Q_OBJECT

private:
    XSession::Server m_x;
    QProcess m_openbox;
    QProcess m_program;
    QTemporaryDir m_dir;

    QString program() const { return m_dir.filePath(QStringLiteral("905")); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("905.in4")); }
    QString viewFile() const { return ViewSettings::pathBeside(settingsFile()); }

    /// The top-level ancestor of `w` (its frame under a window manager) and where it stands.
    Placed place(Window w) const
    {
        Placed p;
        p.client = w;
        Window current = w;
        for (;;) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int n = 0;
            if (XQueryTree(m_x.display(), current, &root, &parent, &children, &n) == 0)
                break;
            if (children != nullptr)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            current = parent;
        }
        p.outer = current;
        XWindowAttributes a{};
        XGetWindowAttributes(m_x.display(), current, &a);
        p.frame = QRect(m_x.position(current), QSize(a.width + 2 * a.border_width, a.height + 2 * a.border_width));
        return p;
    }

    /// Where the named window stands once it is on the screen and has stopped moving.
    Placed settled(const QByteArray& name) const
    {
        const Window w = XSession::waitForViewable(m_x, name);
        if (w == 0)
            return {};
        Placed last = place(w);
        XSession::waitFor([&] {
            QTest::qWait(300);
            const Placed now = place(w);
            const bool same = now.frame == last.frame;
            last = now;
            return same;
        });
        return last;
    }

    /// True when `upper`'s frame lies above `lower`'s in the stacking order.
    bool isAbove(const Placed& upper, const Placed& lower) const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(m_x.display(), m_x.root(), &root, &parent, &children, &n) == 0)
            return false;
        int up = -1;
        int low = -1;
        for (unsigned int i = 0; i < n; ++i) {
            if (children[i] == upper.outer)
                up = int(i);
            if (children[i] == lower.outer)
                low = int(i);
        }
        XFree(children);
        return up > low && low >= 0;
    }

    bool windowManagerRuns() const
    {
        const Atom check = XInternAtom(m_x.display(), "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(m_x.display(), m_x.root(), check, 0, 1, False, AnyPropertyType, &type,
                                              &format, &items, &after, &data) == Success &&
                           items > 0;
        if (data != nullptr)
            XFree(data);
        return found;
    }

    bool startOpenbox()
    {
        if (m_openbox.state() != QProcess::NotRunning)
            return true;
        QProcessEnvironment env = m_x.environment();
        // Its own configuration and cache folders, not the user's.
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("home/.cache")));
        m_openbox.setProcessEnvironment(env);
        m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_openbox.start(XSession::tool(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        return m_openbox.waitForStarted() && XSession::waitFor([this] { return windowManagerRuns(); });
    }

    void stopOpenbox()
    {
        if (m_openbox.state() == QProcess::NotRunning)
            return;
        m_openbox.terminate();
        m_openbox.waitForFinished(10000);
        XSession::waitFor([this] { return !windowManagerRuns(); });
    }

    bool start() { return XSession::startProgram(m_program, m_x, program(), m_dir.path()); }

    /// Quits through the panel's close request, answering Yes; true when the program ended with 0.
    bool quit(const Placed& panel)
    {
        // The pointer away from where the question opens.
        m_x.xdotool({QStringLiteral("mousemove"), QString::number(kScreen.width() - 1), QStringLiteral("0")});
        m_x.requestClose(panel.client);
        const Window question = XSession::waitForViewable(m_x, QByteArrayLiteral("カリオの終了確認"));
        if (question == 0)
            return false;
        QTest::qWait(300);
        m_x.xdotool(
            {QStringLiteral("key"), QStringLiteral("--window"), QString::number(question), QStringLiteral("Return")});
        if (!m_program.waitForFinished(5000)) {
            // A window manager may keep the focus where synthetic keys do not reach: the key as typed.
            m_x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(question)});
            m_x.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            if (!m_program.waitForFinished(10000))
                return false;
        }
        // xdotool can leave Return held down in the server when the window it typed into goes away
        // with the program; the next program's question would take it as an answer.
        m_x.xdotool({QStringLiteral("keyup"), QStringLiteral("Return")});
        return m_program.exitStatus() == QProcess::NormalExit && m_program.exitCode() == 0;
    }

    SettingsFile::Settings readSettings() const
    {
        SettingsFile::Settings s;
        QFile file(settingsFile());
        if (file.open(QIODevice::ReadOnly))
            SettingsFile::read(file, s);
        return s;
    }

    /// The settings file of a first start with the places replaced, in twips.
    void writePlaces(int64_t formLeft, int64_t formTop, int64_t ctlLeft, int64_t ctlTop)
    {
        QVERIFY(QFileInfo::exists(settingsFile()));
        SettingsFile::Settings s = readSettings();
        s.form.FormLeft = static_cast<int32_t>(formLeft);
        s.form.FormTop = static_cast<int32_t>(formTop);
        s.ctrlData.CtlLeft = static_cast<int32_t>(ctlLeft);
        s.ctrlData.CtlTop = static_cast<int32_t>(ctlTop);
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(SettingsFile::serialize(s)) > 0);
    }

    void writeView(int scale, bool fullScreen = false)
    {
        QVERIFY(ViewSettings::write(viewFile(), {scale, fullScreen}));
    }

    /// A first start and quit without a settings file, so that one is written.
    void firstStart()
    {
        QFile::remove(settingsFile());
        QFile::remove(viewFile());
        QVERIFY(start());
        const Placed panel = settled(kPanelName);
        QVERIFY(panel.client != 0);
        QVERIFY(quit(panel));
        QVERIFY(QFileInfo::exists(settingsFile()));
    }

    static bool inside(const QRect& r) { return QRect(QPoint(0, 0), kScreen).contains(r); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* needed : {"Xvfb", "xdotool", "openbox"}) {
            if (XSession::tool(QString::fromLatin1(needed)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(needed))));
        }
        QString error;
        QVERIFY2(m_x.start(kScreen, &error), qPrintable(error));
        QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905"), program()));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home/.config")));
    }

    void cleanup()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    void cleanupTestCase() { stopOpenbox(); }

    void restartCycles_keepBothPlacesToThePixel_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }
    void restartCycles_keepBothPlacesToThePixel()
    {
        QFETCH(bool, windowManager);
        if (windowManager)
            QVERIFY(startOpenbox());
        else
            stopOpenbox();
        firstStart();
        // The settings file keeps each window's outer top-left in twips.
        const QPoint display(40, 30);
        const QPoint panel(700, 400);
        writePlaces(int64_t{display.x()} * kTwips, int64_t{display.y()} * kTwips, int64_t{panel.x()} * kTwips,
                    int64_t{panel.y()} * kTwips);

        for (int cycle = 1; cycle <= 5; ++cycle) {
            QVERIFY(start());
            // Placed before it is shown: where it first appears is where it stays.
            const Window shown = XSession::waitForViewable(m_x, kPanelName);
            QVERIFY(shown != 0);
            const QPoint first = place(shown).frame.topLeft();
            const Placed p = settled(kPanelName);
            QCOMPARE(first, p.frame.topLeft());
            const Placed d = settled(kDisplayName);
            QVERIFY(p.client != 0 && d.client != 0);
            QCOMPARE(p.frame.topLeft(), panel);
            QCOMPARE(d.frame.topLeft(), display);
            if (windowManager)
                QVERIFY2(p.frame.size() != QSize(353, 173), "openbox gave the panel no frame");
            QVERIFY(quit(p));
            const SettingsFile::Settings s = readSettings();
            QCOMPARE(QPoint(s.ctrlData.CtlLeft, s.ctrlData.CtlTop), panel * kTwips);
            QCOMPARE(QPoint(s.form.FormLeft, s.form.FormTop), display * kTwips);
        }
    }

    void placesNoScreenShows_areBroughtBack_data()
    {
        QTest::addColumn<qint64>("formLeft");
        QTest::addColumn<qint64>("formTop");
        QTest::addColumn<qint64>("ctlLeft");
        QTest::addColumn<qint64>("ctlTop");
        constexpr qint64 low = std::numeric_limits<int32_t>::min();
        constexpr qint64 high = std::numeric_limits<int32_t>::max();
        QTest::newRow("right of the screen") << qint64(45000) * 2 << qint64(300) << qint64(60000) << qint64(900);
        QTest::newRow("32-bit ends") << low << high << high << low;
        QTest::newRow("above and left") << qint64(-9000) << qint64(-9000) << qint64(-300) << qint64(-300);
    }
    void placesNoScreenShows_areBroughtBack()
    {
        QFETCH(qint64, formLeft);
        QFETCH(qint64, formTop);
        QFETCH(qint64, ctlLeft);
        QFETCH(qint64, ctlTop);
        QVERIFY(startOpenbox());
        firstStart();
        writePlaces(formLeft, formTop, ctlLeft, ctlTop);

        QVERIFY(start());
        const Placed p = settled(kPanelName);
        const Placed d = settled(kDisplayName);
        QVERIFY(p.client != 0 && d.client != 0);
        // Both whole on the screen, the panel's title bar with them.
        QVERIFY2(inside(d.frame), qPrintable(QStringLiteral("display at %1, %2").arg(d.frame.x()).arg(d.frame.y())));
        QVERIFY2(inside(p.frame), qPrintable(QStringLiteral("panel at %1, %2").arg(p.frame.x()).arg(p.frame.y())));
        QVERIFY(quit(p));
        // What is written back is where they stood.
        const SettingsFile::Settings s = readSettings();
        QCOMPARE(QPoint(s.ctrlData.CtlLeft, s.ctrlData.CtlTop), p.frame.topLeft() * kTwips);
        QCOMPARE(QPoint(s.form.FormLeft, s.form.FormTop), d.frame.topLeft() * kTwips);
    }

    void scaleThatDoesNotFit_startsAtTheLargestThatDoes()
    {
        QVERIFY(startOpenbox());
        firstStart();
        writePlaces(0, 0, int64_t{1200} * kTwips, int64_t{800} * kTwips);
        // ×4 is 2172 × 1132: wider and taller than the screen; ×3 is 1629 × 849.
        writeView(4);
        QVERIFY(start());
        const Placed d = settled(kDisplayName);
        const Placed p = settled(kPanelName);
        QCOMPARE(d.frame.size(), QSize(543, 283) * 3);
        QVERIFY(inside(d.frame));
        QVERIFY(quit(p));
        QCOMPARE(ViewSettings::read(viewFile()).scale, 3);
    }

    void largeDisplay_leavesThePanelInReach_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("roomBeside");
        QTest::newRow("x2, room on the right") << 2 << true;
        QTest::newRow("x3, hardly any room") << 3 << false;
    }
    void largeDisplay_leavesThePanelInReach()
    {
        QFETCH(int, scale);
        QFETCH(bool, roomBeside);
        QVERIFY(startOpenbox());
        firstStart();
        // The panel's own place lies under a ×3 display.
        const QPoint own(300, 200);
        writePlaces(0, 0, int64_t{own.x()} * kTwips, int64_t{own.y()} * kTwips);
        writeView(scale);
        QVERIFY(start());
        Placed d = settled(kDisplayName);
        Placed p = settled(kPanelName);
        QCOMPARE(d.frame.size(), QSize(543, 283) * scale);
        // Below the display where there is room for the panel with its frame, else above it.
        QVERIFY(inside(p.frame));
        QVERIFY2(!p.frame.intersects(d.frame) || (!roomBeside && isAbove(p, d)),
                 qPrintable(QStringLiteral("panel at %1, %2").arg(p.frame.x()).arg(p.frame.y())));

        // Full screen covers the whole screen: the panel stays above it.
        m_x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(d.client)});
        m_x.xdotool({QStringLiteral("key"), QStringLiteral("F11")});
        QVERIFY(XSession::waitFor([&] { return place(d.client).frame.size() == kScreen; }));
        // A click on the display (which raises it) leaves the panel on top as well: on a fare cell,
        // where a press is the cell's and does not start moving the window.
        const QPoint cell = PanelGeometry::degitRect(1).center() * place(d.client).frame.width() / 543;
        m_x.xdotool({QStringLiteral("mousemove"), QString::number(cell.x()), QString::number(cell.y())});
        m_x.xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(500);
        QVERIFY(XSession::waitFor([&] { return isAbove(place(p.client), place(d.client)); }));

        // Out of full screen, back at ×1 through the display's menu: the panel goes back to its place.
        m_x.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(XSession::waitFor([&] { return place(d.client).frame.size() == QSize(543, 283) * scale; }));
        m_x.xdotool({QStringLiteral("mousemove"), QStringLiteral("20"), QStringLiteral("150")});
        m_x.xdotool({QStringLiteral("click"), QStringLiteral("3")});
        QTest::qWait(500);
        for (const char* key : {"Down", "Right", "Return"}) {
            m_x.xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
            QTest::qWait(200);
        }
        QVERIFY(XSession::waitFor([&] { return place(d.client).frame.size() == QSize(543, 283); }));
        QVERIFY(XSession::waitFor([&] { return place(p.client).frame.topLeft() == own; }));
        p = place(p.client);
        QVERIFY(quit(p));
        const SettingsFile::Settings s = readSettings();
        QCOMPARE(QPoint(s.ctrlData.CtlLeft, s.ctrlData.CtlTop), own * kTwips);
    }

    void withoutASoundCard_alsaSaysNothing_andTheMissingDeviceIsNotedOnce()
    {
        firstStart();
        // ALSA told to use a card that is not there, as on a machine without any.
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("alsa"));
        env.insert(QStringLiteral("ALSA_CARD"), QStringLiteral("KarioNoSuchCard"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(m_dir.path());
        m_program.setProcessChannelMode(QProcess::SeparateChannels);
        m_program.start(program(), {});
        QVERIFY(m_program.waitForStarted());
        const Placed p = settled(kPanelName);
        QVERIFY(p.client != 0);
        // The audio device is opened once the panel has been painted: give it the time it takes.
        const QString note = QStringLiteral("音声の出力装置を開けません");
        QString err;
        XSession::waitFor([&] {
            err += QString::fromUtf8(m_program.readAllStandardError());
            return err.contains(note);
        });
        QVERIFY(quit(p));
        err += QString::fromUtf8(m_program.readAllStandardError());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY2(!err.contains(QStringLiteral("ALSA lib")), qPrintable(err));
        QCOMPARE(err.count(note), 1);
    }

    void commandLineErrors_withoutADisplay_areSaid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << QStringLiteral("--bogus");
        QTest::newRow("--settings without a file")
            << QStringList{QStringLiteral("--settings")} << QStringLiteral("--settings");
        QTest::newRow("an extra argument") << QStringList{QStringLiteral("extra")} << QStringLiteral("extra");
        QTest::newRow("--demo with --settings")
            << QStringList{QStringLiteral("--demo"), QStringLiteral("--settings"), QStringLiteral("x.in4")}
            << QStringLiteral("--demo");
        QTest::newRow("no display at all") << QStringList{} << QStringLiteral("DISPLAY");
        QTest::newRow("after one of Qt's own options")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--bogus")}
            << QStringLiteral("--bogus");
    }
    void commandLineErrors_withoutADisplay_areSaid()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(program(), arguments);
        QVERIFY(run.waitForFinished(20000));
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        // A start that is not a mistake fails for want of a display (1), and says so.
        const bool mistake = !arguments.isEmpty();
        QCOMPARE(run.exitCode(), mistake ? 2 : 1);
        QVERIFY2(err.contains(message) && (!mistake || err.contains(QStringLiteral("--help"))), qPrintable(err));
    }
};

} // namespace

QTEST_GUILESS_MAIN(DesktopTest)
#include "test_desktop.moc"
