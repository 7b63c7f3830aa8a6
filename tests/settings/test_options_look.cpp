// SPDX-License-Identifier: MIT
// How the options dialog reads: rendered offscreen, a disabled caption is greyed yet stands out from
// its page, and the pages show the dialog's own grey.
#include "settings/options.h"
#include "settings/options_controls.h"
#include "settings/options_layout.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

/// Relative luminance of an sRGB colour.
double luminance(QColor c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Caption
{
    double strongest = 1.0; ///< the highest contrast of a pixel of the caption against the page
    int readable = 0;       ///< pixels at a contrast of 2:1 or more
    int light = 0;          ///< pixels lighter than the page (the etch's white)
};

Caption measure(const QImage& shot, const QRect& area, QColor page)
{
    Caption c;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            const double k = contrast(pixel, page);
            c.strongest = std::max(c.strongest, k);
            c.readable += k >= 2.0 ? 1 : 0;
            c.light += luminance(pixel) > luminance(page) + 0.1 ? 1 : 0;
        }
    }
    return c;
}

class OptionsLookTest : public QObject
{
    Q_OBJECT

private:
    static QImage render(frmOption& dialog) { return dialog.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    static QRect placeIn(const frmOption& dialog, const QWidget* widget)
    {
        return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    }

private Q_SLOTS:
    void disabledCaption_greyedAndReadable()
    {
        frmOption dialog;
        dialog.Option1(1).click(); // the page of the ticket-number labels
        const QColor page(OptionLayout::kBackColor >> 16 & 0xFF, OptionLayout::kBackColor >> 8 & 0xFF,
                          OptionLayout::kBackColor & 0xFF);
        const QLabel* caption = &dialog.Label4(1);
        const QRect area = placeIn(dialog, caption);

        const Caption enabled = measure(render(dialog), area, page);
        dialog.Check1().setValue(0); // the frame of the labels' options goes disabled
        QVERIFY(!caption->isEnabled());
        const Caption disabled = measure(render(dialog), area, page);

        // Readable: enough of the caption stands at 2:1 or more against its page.
        QVERIFY2(disabled.readable >= 30, qPrintable(QString::number(disabled.readable)));
        // Greyed: clearly weaker than the enabled caption, and etched with a light shadow.
        QVERIFY2(disabled.strongest < 4.5, qPrintable(QString::number(disabled.strongest)));
        QVERIFY(enabled.strongest > 7.0);
        QVERIFY(disabled.light >= 10);
        QCOMPARE(enabled.light, 0);
    }

    void pages_showTheDialogsGrey_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 6; ++i)
            QTest::addRow("page %d", i) << i;
    }

    void pages_showTheDialogsGrey()
    {
        QFETCH(int, index);
        frmOption dialog;
        dialog.Option1(index).click();
        const QImage shot = render(dialog);
        const QColor dialogGrey = shot.pixelColor(shot.width() - 3, 3);
        QCOMPARE(dialogGrey.rgb() & 0xFFFFFF, QRgb(OptionLayout::kBackColor));
        // Inside the page's frame, along its left edge, where no control lies.
        const QRect page = placeIn(dialog, &dialog.Frame1(index));
        for (int y = page.top() + 30; y < page.bottom() - 10; y += 40)
            QCOMPARE(shot.pixelColor(page.left() + 4, y), dialogGrey);
    }
};

} // namespace

QTEST_MAIN(OptionsLookTest)
#include "test_options_look.moc"
