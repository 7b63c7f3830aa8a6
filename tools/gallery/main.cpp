// SPDX-License-Identifier: MIT
// gallery: renders the segment digit control and the stop-name dot display in their main states
// to PNG files, for looking at the result and for the README's pictures.
//   gallery OUTDIR      (writes OUTDIR/degit.png and OUTDIR/chimei.png)
#include "controls/chimei.h"
#include "controls/degit.h"
#include "platform/base/safe_file.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>

namespace {

// Renders widgets off screen and stacks the pictures, each under its caption, into two sheets
// saved as PNG files. degitSheet and chimeiSheet collect rows from fareRow, chimeiShot or widgets
// built on the spot; sheet then measures and paints them, and savePicture writes the result. The
// widgets are never shown and no event loop runs, so a state that depends on time must be set up
// by hand, as chimeiShot does with a clock of its own.
constexpr int kMargin = 8;
constexpr int kCaptionHeight = 18;

// One row of the gallery: a caption and a rendered widget.
struct Row
{
    QString caption;
    QImage image;
};

// Works in two passes, since the image needs its final size before anything can be painted on it.
// One row with a 100 × 29 picture gives a width of 100 + 2 · 8 = 116 and a height of 8 + 18 + 29 +
// 8 = 63. The drawing pass must step y by the same amounts as the measuring pass, or the rows
// would no longer fit.
QImage sheet(const QList<Row>& rows)
{
    int width = 0;
    int height = kMargin;
    for (const Row& r : rows) {
        // Captions are not measured: the widest picture sets the room that they get.
        width = qMax(width, r.image.width());
        height += kCaptionHeight + r.image.height() + kMargin;
    }
    QImage out(width + 2 * kMargin, height, QImage::Format_RGB32);
    out.fill(QColor(32, 32, 32));
    QPainter p(&out);
    p.setPen(QColor(220, 220, 220));
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    p.setFont(font);
    int y = kMargin;
    for (const Row& r : rows) {
        p.drawText(QRect(kMargin, y, width, kCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter, r.caption);
        y += kCaptionHeight;
        p.drawImage(kMargin, y, r.image);
        y += r.image.height() + kMargin;
    }
    return out;
}

// QWidget::grab renders a widget that was never shown, and the image outlives the widget it came
// from.
QImage grab(QWidget& w)
{
    return w.grab().toImage();
}

// Gives the widget the same grey as the sheet's background, so that the gaps between its digits
// blend in. The palette colour shows because the widget fills its own background.
void darken(QWidget& w)
{
    w.setAutoFillBackground(true);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(32, 32, 32));
    w.setPalette(pal);
}

// A row of fare cells as the main display shows them.
QImage fareRow(const QList<QVariant>& values, int16_t zeroMode, int16_t style)
{
    // The row lives on the stack and owns the digits made below; all of them go when the function
    // returns, after the picture has been taken.
    QWidget row;
    row.setAutoFillBackground(true);
    QPalette pal = row.palette();
    pal.setColor(QPalette::Window, Qt::black);
    row.setPalette(pal);
    int x = 0;
    for (const QVariant& v : values) {
        auto* d = new Q_Degit(&row);
        d->setDegitSize(2);
        d->setDegitStyle(style);
        d->setZeroMode(zeroMode);
        d->setBackColor(0x000000);
        d->setBaseForeColor(0x202020);
        d->setValue(v);
        d->move(x, 0);
        // The width is read after setDegitSize and setValue, so the next cell starts 6 pixels
        // beyond the finished one.
        x += d->width() + 6;
    }
    // x has already stepped over the gap after the last cell, so 6 is taken off again. The list
    // must hold at least one value, or the width would be negative.
    row.resize(x - 6, 29);
    return grab(row);
}

QImage degitSheet()
{
    QList<Row> rows;
    rows << Row{QStringLiteral("運賃 (DegitSize 2, Q_DegitB, ZeroMode 0): 170, 230, 1230, 0, −1, 空"),
                fareRow({170, 230, 1230, 0, -1, QString()}, 0, 1)};
    rows << Row{QStringLiteral("ZeroMode 2: −1 は「0」、0 は空白"), fareRow({-1, 0, 390, 5}, 2, 1)};
    {
        // A widget of its own, cut to the digit's size, because the lamp test shows no value and
        // needs no row of cells.
        QWidget w;
        auto* d = new Q_Degit(&w);
        d->setDegitSize(2);
        d->setDegitStyle(1);
        d->ResetDegit(true);
        w.resize(d->size());
        rows << Row{QStringLiteral("点灯試験 (ResetDegit True)"), grab(w)};
    }
    for (int16_t style : {0, 1, 2}) {
        QWidget w;
        darken(w);
        int x = 0;
        // The order is that of the caption, not of the numbers.
        for (int16_t size : {3, 0, 1, 2}) {
            auto* d = new Q_Degit(&w);
            d->setDegitStyle(style);
            d->setDegitSize(size);
            d->setValue(1234);
            d->move(x, 0);
            x += d->width() + 10;
        }
        w.resize(x, 29);
        rows << Row{QStringLiteral("DegitStyle %1 (%2): DegitSize 3, 0, 1, 2")
                        .arg(style)
                        .arg(style == 1   ? QStringLiteral("Q_DegitB")
                             : style == 2 ? QStringLiteral("Q_DegitC")
                                          : QStringLiteral("Q_DegitA")),
                    grab(w)};
    }
    return sheet(rows);
}

// Renders one stop name on the dot display. A negative scrolledMs takes the picture right after
// the name is set; zero or more first moves the clock to that time and advances one frame.
QImage chimeiShot(const QString& name, int16_t tsugiwaMode, int16_t fontMode = 0, int scrolledMs = -1)
{
    ChimeiCtl_DX c;
    c.setGeometry(0, 0, 432, 56);
    // The colours go in the way saved properties do, through ReadProperties, before the name is
    // set.
    c.ReadProperties({{QStringLiteral("backcolor"), 4210752}, {QStringLiteral("forecolor"), 8438015}});
    std::chrono::nanoseconds now{0};
    // The control gets its time from this variable, so pictures do not depend on the speed of the
    // machine. It is captured by reference: assigning to now is enough to move the control's time.
    c.setClock([&now] { return now; });
    c.setFontMode(fontMode);
    c.setTsugiwaMode(tsugiwaMode);
    c.setTsugiwaColor(0x40C0FF);
    c.SetChimei(name);
    if (scrolledMs >= 0) {
        // The time jumps in one step: 12000 puts the clock 12 seconds after the start, without
        // waiting for them.
        now = std::chrono::milliseconds(scrolledMs);
        c.advanceFrame();
    }
    return c.grab().toImage();
}

QImage chimeiSheet()
{
    QList<Row> rows;
    rows << Row{QStringLiteral("短い名前: 駅前"), chimeiShot(QStringLiteral("駅前"), 0)};
    rows << Row{QStringLiteral("全角 8 文字: 南浜団地中央広場"), chimeiShot(QStringLiteral("南浜団地中央広場"), 0)};
    rows << Row{QStringLiteral("半角カナと数字: ｻﾝﾗｲｽﾞ通り、国道12号"), chimeiShot(QStringLiteral("ｻﾝﾗｲｽﾞ通り"), 0)};
    rows << Row{QStringLiteral("半角の後の漢字: 高砂5丁目"), chimeiShot(QStringLiteral("高砂5丁目"), 0)};
    rows << Row{QStringLiteral("「次は」と半角: NHK前"), chimeiShot(QStringLiteral("NHK前"), 1)};
    rows << Row{QStringLiteral("「次は」(「は」が小さい): 市役所前"), chimeiShot(QStringLiteral("市役所前"), 1)};
    rows << Row{QStringLiteral("「次は」(同じ大きさ): 市立図書館前"), chimeiShot(QStringLiteral("市立図書館前"), 2)};
    // The font mode 0 is spelled out just to reach the last parameter, the scroll time.
    rows << Row{QStringLiteral("スクロール中: 桜ヶ丘ニュータウン入口 (12 秒後)"),
                chimeiShot(QStringLiteral("桜ヶ丘ニュータウン入口"), 0, 0, 12000)};
    rows << Row{QStringLiteral("明朝 (FontMode 1): 八幡神社"), chimeiShot(QStringLiteral("八幡神社"), 0, 1)};
    return sheet(rows);
}

// Through SafeFile, as every writer of ours: a folder, a FIFO or a device named as the output is
// refused, never written into, and an old file is replaced only by a complete new one.
bool savePicture(const QImage& image, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Both callers pass names ending in .png, so PNG results from the suffix as well as from the
    // fallback.
    const QByteArray format = QFileInfo(path).suffix().toUpper().toLatin1();
    QString error;
    if (image.save(&buffer, format.isEmpty() ? "PNG" : format.constData()) && SafeFile::writeFile(path, bytes, &error))
        return true;
    std::fprintf(stderr, "%s: %s\n", QFile::encodeName(path).constData(),
                 error.isEmpty() ? "cannot encode the picture" : error.toLocal8Bit().constData());
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, so two entries mean exactly one folder. A
    // wrong call exits with 2, a failure to write with 1.
    if (args.size() != 2) {
        std::fputs("usage: gallery OUTDIR\n", stderr);
        return 2;
    }
    const QDir out(args[1]);
    // mkpath also makes missing parent folders and succeeds when the folder is already there.
    if (!QDir().mkpath(out.path())) {
        std::fputs("gallery: cannot make the output folder\n", stderr);
        return 1;
    }
    // The second sheet is not even rendered if the first could not be saved. A first file already
    // written stays when the second one fails.
    const bool ok = savePicture(degitSheet(), out.filePath(QStringLiteral("degit.png"))) &&
                    savePicture(chimeiSheet(), out.filePath(QStringLiteral("chimei.png")));
    return ok ? 0 : 1;
}
