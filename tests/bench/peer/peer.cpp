// SPDX-License-Identifier: MIT
// The benchmarks' yardstick: a plain Qt Widgets program that does what the simulator does in the
// simplest way Qt offers, and nothing of the simulator's own code. The start and exit benchmark
// times it beside the real program, and the scroll benchmark measures its CPU beside the display's.
//
//   peer windows DISPLAY PANEL PANEL_TITLE QUESTION_TITLE
//       two frameless windows (x,y,w,h each) painting a pixmap of their size; closing the second
//       asks a QMessageBox question, and "Yes" ends the program.
//   peer scroll WINDOW STRIP SCALE PIXELS_PER_SECOND SECONDS
//       a frameless window (x,y,w,h) with a strip area (x,y,w,h inside it) in which a pre-scaled
//       pixmap of a nine-cell name moves left on a 16 ms QTimer; prints the CPU seconds and the
//       wall seconds of the scrolling and the number of paints, measured from the first paint on.
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

bool parseRect(const QString& text, QRect& rect)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    rect = QRect(v[0], v[1], v[2], v[3]);
    return rect.width() > 0 && rect.height() > 0;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

/// A window that shows one pixmap.
class PictureWindow : public QWidget
{
public:
    PictureWindow(const QRect& geometry, const QString& title, QPixmap picture)
        : QWidget(nullptr, Qt::FramelessWindowHint), m_picture(std::move(picture))
    {
        setWindowTitle(title);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
    }

    bool asksBeforeClosing = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (!asksBeforeClosing)
            return QWidget::closeEvent(event);
        QMessageBox box(QMessageBox::Question, m_questionTitle, QStringLiteral("終了しますか？"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() == QMessageBox::Yes) {
            event->accept();
            QApplication::quit();
        } else {
            event->ignore();
        }
    }

public:
    QString m_questionTitle;

private:
    QPixmap m_picture;
};

/// A picture with painted content: a dark face, a few buttons with captions (so the fonts are
/// loaded as for any window with text), two of them yellow.
QPixmap picture(const QSize& size, bool buttons)
{
    QPixmap pixmap(size);
    pixmap.fill(buttons ? Qt::black : QColor(0x40, 0x40, 0x40));
    QPainter painter(&pixmap);
    painter.setFont(QFont(QStringLiteral("IPAGothic"), 9));
    if (buttons) {
        const QRect yellow[] = {{138, 33, 43, 50}, {181, 33, 43, 50}};
        for (const QRect& r : yellow) {
            painter.fillRect(r, QColor(0xFF, 0xE0, 0x20));
            painter.setPen(Qt::black);
            painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("データ送り"));
        }
        for (int i = 0; i < 4; ++i) {
            const QRect r(10 + i * 60, 100, 55, 30);
            painter.fillRect(r, QColor(0xC0, 0xC0, 0xC0));
            painter.drawText(r, Qt::AlignCenter, QStringLiteral("送り %1").arg(i));
        }
    } else {
        painter.setPen(QColor(0xFF, 0x80, 0x00));
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("運賃表示器"));
    }
    return pixmap;
}

int windows(const QStringList& args)
{
    QRect display;
    QRect panel;
    if (args.size() != 4 || !parseRect(args[0], display) || !parseRect(args[1], panel))
        return 2;
    PictureWindow first(display, QStringLiteral("peer display"), picture(display.size(), false));
    PictureWindow second(panel, args[2], picture(panel.size(), true));
    second.asksBeforeClosing = true;
    second.m_questionTitle = args[3];
    first.show();
    second.show();
    return QApplication::exec();
}

/// The moving strip: a plain scroller repaints the whole strip area every tick from its pixmap.
class Strip : public QWidget
{
public:
    Strip(QWidget* parent, QPixmap pixmap, double pixelsPerSecond)
        : QWidget(parent), m_pixmap(std::move(pixmap)), m_speed(pixelsPerSecond)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double moved = m_speed * double(m_clock.nsecsElapsed()) / 1e9;
            const int travel = width() + m_pixmap.width();
            m_left = width() - int(moved) % travel;
            update();
        });
    }

    void start()
    {
        m_left = width();
        m_clock.start();
        m_timer.start(16);
    }
    qint64 paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x40, 0x40, 0x40));
        painter.drawPixmap(m_left, 0, m_pixmap);
    }

private:
    QPixmap m_pixmap;
    double m_speed;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_left = 0;
};

int scroll(const QStringList& args)
{
    QRect window;
    QRect area;
    bool ok[3] = {false, false, false};
    if (args.size() != 5 || !parseRect(args[0], window) || !parseRect(args[1], area))
        return 2;
    const int scale = args[2].toInt(&ok[0]);
    const double speed = args[3].toDouble(&ok[1]);
    const double seconds = args[4].toDouble(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || scale < 1)
        return 2;

    // The name drawn once at ×1 and enlarged once, nearest-neighbour.
    QImage name(9 * 54, area.height() / scale, QImage::Format_RGB32);
    name.fill(QColor(0x40, 0x40, 0x40));
    {
        QPainter painter(&name);
        QFont font(QStringLiteral("IPAGothic"));
        font.setPixelSize(name.height() - 4);
        painter.setFont(font);
        painter.setPen(QColor(0xFF, 0xC0, 0x80));
        painter.drawText(name.rect(), Qt::AlignCenter, QStringLiteral("中央バスターミナル"));
    }
    const QPixmap scaled =
        QPixmap::fromImage(name.scaled(name.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    PictureWindow frame(window, QStringLiteral("peer scroller"), picture(window.size(), false));
    Strip strip(&frame, scaled, speed);
    strip.setGeometry(area);
    frame.show();

    double cpuBefore = 0;
    QElapsedTimer wall;
    qint64 paintsBefore = 0;
    // Measured from a quarter of a second on, when the window is up and the strip moves.
    QTimer::singleShot(0, &strip, [&] { strip.start(); });
    QTimer::singleShot(250, &strip, [&] {
        cpuBefore = cpuSeconds();
        paintsBefore = strip.paints;
        wall.start();
        QTimer::singleShot(int(seconds * 1000), &strip, [&] {
            std::printf("cpu_seconds %.6f\nwall_seconds %.6f\npaints %lld\n", cpuSeconds() - cpuBefore,
                        double(wall.nsecsElapsed()) / 1e9, static_cast<long long>(strip.paints - paintsBefore));
            std::fflush(stdout);
            QApplication::quit();
        });
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    int status = 2;
    if (mode == QLatin1StringView("windows"))
        status = windows(args);
    else if (mode == QLatin1StringView("scroll"))
        status = scroll(args);
    if (status == 2)
        std::fprintf(stderr, "usage: peer windows DISPLAY PANEL PANEL_TITLE QUESTION_TITLE\n"
                             "       peer scroll WINDOW STRIP SCALE PIXELS_PER_SECOND SECONDS\n");
    return status;
}
