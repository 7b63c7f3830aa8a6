// SPDX-License-Identifier: MIT
// Tests of the display's view: drawn at ×2 it is the ×1 picture with every pixel doubled, the
// controls keep their ×1 geometry at their scaled places, full screen centres the largest whole
// scale on black, and input reaches the same controls at every scale.
#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/main_window.h"
#include "core/panel_artwork.h"
#include "platform/dialogs/digit_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

namespace {

/// How far the ×2 picture is from `one` with every pixel doubled: the number of ×2 pixels whose
/// colour differs from their ×1 pixel by more than `tolerance` in some channel.
int pixelsOffDoubled(const QImage& one, const QImage& two, int tolerance)
{
    if (two.size() != one.size() * 2)
        return -1;
    int off = 0;
    for (int y = 0; y < two.height(); ++y) {
        for (int x = 0; x < two.width(); ++x) {
            const QColor a = one.pixelColor(x / 2, y / 2);
            const QColor b = two.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > tolerance || std::abs(a.green() - b.green()) > tolerance ||
                std::abs(a.blue() - b.blue()) > tolerance)
                ++off;
        }
    }
    return off;
}

/// The largest difference in any channel between a ×1 pixel and the mean of its 2 × 2 block at ×2:
/// an antialiased edge pixel may split into lit and unlit halves, but it covers the same amount.
int largestBlockDifference(const QImage& one, const QImage& two)
{
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QColor a = one.pixelColor(x, y);
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const QColor b = two.pixelColor(2 * x + i, 2 * y + j);
                    sum[0] += b.red();
                    sum[1] += b.green();
                    sum[2] += b.blue();
                }
            largest = std::max({largest, std::abs(4 * a.red() - sum[0]) / 4, std::abs(4 * a.green() - sum[1]) / 4,
                                std::abs(4 * a.blue() - sum[2]) / 4});
        }
    }
    return largest;
}

bool hasDrawing(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

QImage grabOf(QWidget& widget, const QRect& area)
{
    return widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

void fillDisplay(Form1& form)
{
    form.setPicture(PanelPicture::builtIn());
    form.ChimeiCtl().setTsugiwaMode(1);
    form.ChimeiCtl().SetChimei(QStringLiteral("市役所前"));
    for (int i = 1; i <= 18; ++i) {
        form.Degit(i).setValue(i * 30);
        form.lblSeiriNum(i).show();
    }
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class MainWindowViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void atTwice_everyPixelIsDoubled_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<double>("edgeShare");
        QTest::addColumn<int>("blockTolerance");
        // The dots are sampled nearest-neighbour: exact. The segments are rendered anew at the
        // size: an antialiased edge pixel may split into a lit and an unlit half, but each 2 × 2
        // block still covers what its ×1 pixel did.
        QTest::newRow("stop-name strip") << QStringLiteral("chimei") << 0 << 0.0 << 0;
        QTest::newRow("digit cell") << QStringLiteral("degit") << 40 << 0.10 << 16;
    }
    void atTwice_everyPixelIsDoubled()
    {
        QFETCH(QString, part);
        QFETCH(int, tolerance);
        QFETCH(double, edgeShare);
        QFETCH(int, blockTolerance);
        Form1 form;
        fillDisplay(form);

        const auto shot = [&form, &part] {
            if (part == u"chimei")
                return grabOf(form.ChimeiCtl(), QRect(QPoint(0, 0), form.ChimeiCtl().size()));
            if (part == u"degit") {
                // The third cell of fare cell 4, which shows the lit "2" of 120.
                Q_Degit& digit = form.Degit(4);
                const QRect cell = digit.cellRect(2);
                return grabOf(digit, QRect(cell.topLeft() * digit.viewScale(), cell.size() * digit.viewScale()));
            }
            return QImage();
        };
        const QImage one = shot();
        form.setWindowScale(2);
        const QImage two = shot();
        QCOMPARE(two.size(), one.size() * 2);
        const int off = pixelsOffDoubled(one, two, tolerance);
        QVERIFY2(off <= edgeShare * two.width() * two.height(),
                 qPrintable(QStringLiteral("%1 of %2 pixels off").arg(off).arg(two.width() * two.height())));
        QVERIFY(largestBlockDifference(one, two) <= blockTolerance);
        // Something was drawn there: the comparison is not one of two empty fields.
        QVERIFY(hasDrawing(one));
    }

    void builtInPicture_isDrawnAnewAtEveryScale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("x2") << 2;
        QTest::newRow("x3") << 3;
        QTest::newRow("x4") << 4;
    }
    void builtInPicture_isDrawnAnewAtEveryScale()
    {
        QFETCH(int, scale);
        Form1 form;
        fillDisplay(form);
        // The vertical heading 整理券／運賃 and the fare table's left rule, where no control lies
        // over the picture.
        const QRect heading(5, 97, 38, 160);
        const auto shot = [&] {
            return grabOf(form, QRect(form.toWindow(heading.topLeft()), heading.size() * form.viewScale()));
        };
        const QImage one = shot();
        form.setWindowScale(scale);
        const QImage big = shot();
        QCOMPARE(big.size(), one.size() * scale);

        // The 1-pixel rule is `scale` pixels of the rule's grey, the face on either side: no blur.
        const QRgb rule = one.pixel(0, 80);
        const QRgb face = one.pixel(1, 80);
        QVERIFY(rule != face);
        for (int x = 0; x < scale; ++x)
            QCOMPARE(big.pixel(x, 80 * scale), rule);
        QCOMPARE(big.pixel(scale, 80 * scale), face);

        // The print is drawn at the size: its edges take a smaller share of the heading than at ×1,
        // where an enlargement in blocks would keep the same share.
        const auto edgeShare = [face](const QImage& image) {
            int edge = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int grey = qGray(image.pixel(x, y));
                    edge += grey > qGray(face) + 20 && grey < 200 ? 1 : 0;
                }
            return double(edge) / (image.width() * image.height());
        };
        QVERIFY2(edgeShare(big) < edgeShare(one) * 0.8,
                 qPrintable(QStringLiteral("%1 against %2 at ×1").arg(edgeShare(big)).arg(edgeShare(one))));
    }

    void userPicture_isEnlargedSmoothly()
    {
        // A picture of black and white stripes two pixels wide: enlarged in blocks it would stay
        // black and white; enlarged smoothly its edges take the greys between.
        QImage stripes(PanelGeometry::kArtSize, QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x)
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        Form1 form;
        form.setPicture(stripes);
        form.setWindowScale(3);
        const QRect heading(5, 97, 38, 160);
        const QImage big = grabOf(form, QRect(form.toWindow(heading.topLeft()), heading.size() * 3));
        int between = 0;
        for (int x = 0; x < big.width(); ++x) {
            const int grey = qGray(big.pixel(x, big.height() / 2));
            between += grey > 30 && grey < 225 ? 1 : 0;
        }
        QVERIFY2(between > big.width() / 6, qPrintable(QString::number(between)));
    }

    void userPicture_showsWhereverNoControlLies_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("x1") << 1;
        QTest::newRow("x2") << 2;
        QTest::newRow("x3") << 3;
    }
    void userPicture_showsWhereverNoControlLies()
    {
        // The picture is painted piece by piece around the digits and the stop-name display: blocks
        // of 8 × 8 pixels, each of a colour of its own, must all be where they belong, exact at ×1
        // and in the middle of every block at the larger scales (a smooth enlargement of an even
        // block is the block's colour there).
        QFETCH(int, scale);
        constexpr int kBlock = 8;
        const auto blockColour = [](int bx, int by) { return qRgb((bx * 37) % 256, (by * 59) % 256, (bx * by) % 256); };
        QImage picture(PanelGeometry::kArtSize, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, blockColour(x / kBlock, y / kBlock));
        Form1 form;
        form.setPicture(picture);
        form.setWindowScale(scale);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shot = grabOf(form, form.rect());
        QRegion covered;
        for (const QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                covered += child->geometry();
        }
        int checked = 0;
        int wrong = 0;
        const QSize display = PanelGeometry::kFormSize;
        for (int y = 0; y < display.height(); ++y) {
            for (int x = 0; x < display.width(); ++x) {
                const bool middle = x % kBlock == kBlock / 2 && y % kBlock == kBlock / 2;
                if (scale > 1 && !middle)
                    continue;
                const QPoint at = form.toWindow(QPoint(x, y)) + QPoint(scale / 2, scale / 2);
                if (covered.contains(at))
                    continue;
                ++checked;
                wrong += shot.pixel(at) != picture.pixel(x, y) ? 1 : 0;
            }
        }
        QVERIFY2(checked > 100, qPrintable(QString::number(checked)));
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 of %2 pixels wrong").arg(wrong).arg(checked)));
    }

    void scale_placesTheControlsAtTheirTimesScale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("x1") << 1;
        QTest::newRow("x2") << 2;
        QTest::newRow("x3") << 3;
        QTest::newRow("x4") << 4;
    }
    void scale_placesTheControlsAtTheirTimesScale()
    {
        QFETCH(int, scale);
        Form1 form;
        form.SetWindowRgn();
        form.setWindowScale(scale);
        QCOMPARE(form.size(), QSize(543, 283) * scale);
        QCOMPARE(form.mask(), QRegion(0, 0, 543 * scale, 283 * scale));
        QCOMPARE(form.ChimeiCtl().geometry(), QRect(QPoint(80, 18) * scale, QSize(432, 56) * scale));
        QCOMPARE(form.Degit(7).geometry(), QRect(PanelGeometry::degitRect(7).topLeft() * scale, QSize(76, 29) * scale));
        QCOMPARE(form.lblSeiriNum(13).geometry(), QRect(QPoint(58, 206) * scale, QSize(52, 16) * scale));
        // What the controls say about themselves stays in ×1 pixels.
        QCOMPARE(form.Degit(7).cellRect(1), QRect(19, 0, 19, 29));
        QCOMPARE(form.ChimeiCtl().stripWidth(), 432);
    }

    void scaleOutsideTheMenu_isLimited()
    {
        Form1 form;
        form.setWindowScale(9);
        QCOMPARE(form.windowScale(), 4);
        form.setWindowScale(0);
        QCOMPARE(form.windowScale(), 1);
        QCOMPARE(form.size(), QSize(543, 283));
    }

    void fittingScale_isTheLargestWholeScale_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("scale");
        QTest::newRow("1366x768") << QSize(1366, 768) << 2;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 3;
        QTest::newRow("2560x1440 (width limits)") << QSize(2560, 1440) << 4;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 2;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << 7;
        QTest::newRow("beyond the largest scale") << QSize(20000, 12000) << 16;
        QTest::newRow("portrait 1080x1920") << QSize(1080, 1920) << 1;
        QTest::newRow("smaller than the display") << QSize(400, 200) << 1;
    }
    void fittingScale_isTheLargestWholeScale()
    {
        QFETCH(QSize, screen);
        QFETCH(int, scale);
        QCOMPARE(Form1::fittingScale(screen), scale);
    }

    void fullScreen_centresTheDisplayOnBlack_andLeavingRestoresTheWindow()
    {
        Form1 form;
        form.SetWindowRgn();
        form.setWindowScale(2);
        form.move(30, 40);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setFullScreenView(true);
        const QRect whole = form.screen()->geometry();
        QTRY_COMPARE(form.size(), whole.size());
        const int s = Form1::fittingScale(whole.size());
        QCOMPARE(form.viewScale(), s);
        const QPoint origin((whole.width() - 543 * s) / 2, (whole.height() - 283 * s) / 2);
        QCOMPARE(form.viewOrigin(), origin);
        QCOMPARE(form.ChimeiCtl().pos(), origin + QPoint(80, 18) * s);
        QCOMPARE(form.mask(), QRegion(form.rect()));
        const QImage shot = form.grab().toImage();
        if (origin.x() > 0)
            QCOMPARE(shot.pixelColor(origin.x() - 1, whole.height() / 2), QColor(Qt::black));
        if (origin.y() > 0)
            QCOMPARE(shot.pixelColor(whole.width() / 2, origin.y() - 1), QColor(Qt::black));

        // The settings file keeps the window's place, not the screen's corner.
        FormInfoRecord record;
        form.GetFormInfo(record);
        QCOMPARE(record.FormLeft, 30 * 15);
        QCOMPARE(record.FormTop, 40 * 15);

        form.setFullScreenView(false);
        QCOMPARE(form.size(), QSize(543, 283) * 2);
        QTRY_COMPARE(form.pos(), QPoint(30, 40));
        QCOMPARE(form.viewOrigin(), QPoint(0, 0));
        QCOMPARE(form.mask(), QRegion(0, 0, 543 * 2, 283 * 2));
    }

    void menu_offersTheScalesAndFullScreen()
    {
        Form1 form;
        QMenu menu;
        form.fillViewMenu(menu);
        const QList<QAction*> top = menu.actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top.at(0)->text(), QStringLiteral("表示倍率"));
        QCOMPARE(top.at(1)->text(), QStringLiteral("全画面表示"));
        const QList<QAction*> scales = top.at(0)->menu()->actions();
        QStringList texts;
        for (const QAction* a : scales)
            texts << a->text();
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("×1"), QStringLiteral("×2"), QStringLiteral("×3"), QStringLiteral("×4")}));
        QVERIFY(scales.at(0)->isChecked());
        // ×1 always fits; the test's screen may be too small for more.
        form.setWindowScale(2);
        scales.at(0)->trigger();
        QCOMPARE(form.windowScale(), 1);
        QCOMPARE(form.size(), QSize(543, 283));
    }

    void menu_greysOutTheScalesThatDoNotFit()
    {
        Form1 form;
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        const QSize area = screen->availableGeometry().size();
        int fitting = 1;
        while (fitting < 4 && 543 * (fitting + 1) <= area.width() && 283 * (fitting + 1) <= area.height())
            ++fitting;
        QCOMPARE(form.largestWindowScale(), fitting);
        QMenu menu;
        form.fillViewMenu(menu);
        const QList<QAction*> scales = menu.actions().at(0)->menu()->actions();
        for (int s = 1; s <= 4; ++s)
            QCOMPARE(scales.at(s - 1)->isEnabled(), s <= fitting);
    }

    void largerScale_movesTheWindowInsideItsScreen()
    {
        Form1 form;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        form.move(area.right() - 600, area.bottom() - 300);
        form.setWindowScale(form.largestWindowScale());
        QVERIFY(area.contains(form.frameGeometry()));
    }

    void atTwice_dragAndDigitDoubleClick_workAsAtOnce()
    {
        Form1 form;
        QWidget panel;
        form.setOperatorPanel(panel);
        form.setWindowScale(2);
        form.move(100, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // A press on a digit is the digit's; a press on the picture drags.
        const QPoint onDigit = form.toWindow(PanelGeometry::degitRect(5).center());
        QCOMPARE(form.childAt(onDigit), &form.Degit(5));
        QCOMPARE(form.toLogical(onDigit), PanelGeometry::degitRect(5).center());
        const QPoint start = form.toWindow(QPoint(300, 90));
        QCOMPARE(form.childAt(start), nullptr);
        const QPoint before = form.pos();
        sendMouse(&form, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&form, QEvent::MouseMove, start + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
        sendMouse(&form, QEvent::MouseButtonRelease, start + QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(form.pos(), before + QPoint(40, 25));

        DigitDialogSeam::setNextAnswer([](QWidget*, int16_t, int16_t& zeroMode, int16_t&, int16_t&) {
            zeroMode = 1;
            return 1;
        });
        QTest::mouseDClick(&form.Degit(7), Qt::LeftButton, {}, QPoint(150, 50));
        QCOMPARE(DigitDialogSeam::pending(), 0);
        QCOMPARE(form.Degit(18).ZeroMode(), int16_t(1));
    }
};

QTEST_MAIN(MainWindowViewTest)
#include "test_main_window_view.moc"
