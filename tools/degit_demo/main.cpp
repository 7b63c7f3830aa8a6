// SPDX-License-Identifier: MIT
// Segment digit demo: eighteen fare digits that share their format like the fare display does, and
// every size and face side by side. "--save FILE.png" renders the window to a picture and exits,
// "--save-dialog FILE.png" the digit settings dialog.
#include "controls/degit.h"
#include "platform/base/safe_file.h"
#include "platform/dialogs/digit_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cstdio>

namespace {

// Builds one window of segment digits for trying them by hand, or renders it or the settings
// dialog to a picture without showing it. The constructor lays out three groups: the fare cells, a
// table of sizes and styles, and a clock with a lamp test. A double click on a fare cell leads to
// showSettings, which copies that cell's format to the whole fare group through m_fares. In the
// picture modes main grabs the widget, hands the image to savePicture and turns its result into
// the exit code.
constexpr int kFareCells = 18;

class DemoWindow : public QWidget
{
public:
    DemoWindow()
    {
        setWindowTitle(QStringLiteral("Q_Degit デモ"));
        auto* layout = new QVBoxLayout(this);

        layout->addWidget(
            new QLabel(QStringLiteral("運賃表示 (ダブルクリックで桁表示の設定、18 桁すべてに反映)"), this));
        auto* fareGrid = new QGridLayout;
        fareGrid->setSpacing(6);
        // The array size is tied to kFareCells, so the loop below can index it and m_fares alike.
        // Besides plain fares it holds 0, −1 and a four-digit 1230, which show how the format
        // settings treat special values.
        static constexpr std::array<int, kFareCells> fares{0,   170, 190, 210, 230, 250, 270, 290, 310,
                                                           330, 350, 380, 410, 440, 470, 500, -1,  1230};
        for (int i = 0; i < kFareCells; ++i) {
            // The window is the parent and deletes the digit; the pointer kept in m_fares owns
            // nothing.
            auto* d = new Q_Degit(this);
            d->setDegitSize(2);
            d->setDegitStyle(1);
            d->setValue(int16_t(fares[static_cast<size_t>(i)]));
            // The index is captured by value, because the loop variable is gone by the time a
            // click arrives.
            connect(d, &Q_Degit::DblClick, this, [this, i] { showSettings(i); });
            m_fares[static_cast<size_t>(i)] = d;
            // Six cells to a row: cell 7 goes to row 1, column 1, and cell 17 to row 2, column 5.
            fareGrid->addWidget(d, i / 6, i % 6);
        }
        layout->addLayout(fareGrid);

        layout->addWidget(new QLabel(QStringLiteral("大きさ 0 … 3 と書体 A・B・C"), this));
        auto* sizes = new QGridLayout;
        sizes->setSpacing(6);
        for (int16_t size = 0; size <= 3; ++size) {
            // Column 0 holds the row's label, which is why the digits below start at style + 1.
            sizes->addWidget(new QLabel(QStringLiteral("DegitSize %1").arg(size), this), size, 0);
            for (int16_t style = 0; style <= 2; ++style) {
                auto* d = new Q_Degit(this);
                d->setKeta(6);
                d->setDegitSize(size);
                d->setDegitStyle(style);
                d->setDegitForeColor(0x2020FF);
                d->setBaseForeColor(0x202020);
                d->setBackColor(0x000000);
                d->setValue(-1230);
                sizes->addWidget(d, size, style + 1);
            }
        }
        layout->addLayout(sizes);

        layout->addWidget(new QLabel(QStringLiteral("時計 (2 桁、ゼロ埋め 2) と点灯試験"), this));
        auto* row = new QHBoxLayout;
        for (int j = 0; j < 2; ++j) {
            auto* d = new Q_Degit(this);
            d->setKeta(2);
            d->setFillZero(2);
            d->setValue(j == 0 ? 9.0 : 5.0);
            row->addWidget(d);
        }
        auto* lamp = new Q_Degit(this);
        lamp->setDegitSize(2);
        lamp->ResetDegit(true);
        row->addWidget(lamp);
        row->addStretch();
        layout->addLayout(row);
    }

private:
    // As the fare display does: the dialog of one digit sets the format of all eighteen.
    void showSettings(int index)
    {
        // The double-clicked digit is the one whose dialog opens and whose format is then copied.
        Q_Degit* source = m_fares[static_cast<size_t>(index)];
        // With UserSet off the dialog does not open at all, and a result other than 1 leaves all
        // the digits as they were.
        if (!source->UserSet() || source->ShowSetDlg() != 1)
            return;
        for (Q_Degit* d : m_fares) {
            // The value is read before the format changes and set again afterwards, so each cell
            // keeps its own fare and shows it in the new format. The source digit passes through
            // the loop too and just gets its own settings back.
            const QVariant value = d->Value();
            d->setShift(source->Shift());
            d->setFillZero(source->FillZero());
            d->setZeroMode(source->ZeroMode());
            d->setValue(value);
        }
    }

    std::array<Q_Degit*, kFareCells> m_fares{};
};

// Through SafeFile, as every writer of ours: a folder, a FIFO or a device named as the output is
// refused, never written into, and an old file is replaced only by a complete new one.
bool savePicture(const QImage& image, const QString& path)
{
    QByteArray bytes;
    // The picture is encoded in memory first, so a format that cannot be encoded fails before the
    // output path is touched.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The file name's suffix picks the format: "shot.jpg" gives "JPG", and a name without a suffix
    // falls back to PNG.
    const QByteArray format = QFileInfo(path).suffix().toUpper().toLatin1();
    QString error;
    if (image.save(&buffer, format.isEmpty() ? "PNG" : format.constData()) && SafeFile::writeFile(path, bytes, &error))
        return true;
    // An empty error text means the encoding failed, as writeFile was then not called.
    std::fprintf(stderr, "%s: %s\n", QFile::encodeName(path).constData(),
                 error.isEmpty() ? "cannot encode the picture" : error.toLocal8Bit().constData());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before any widget is made, also in the modes that show no
    // window.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption save(QStringLiteral("save"), QStringLiteral("Render the window to FILE and exit."),
                                  QStringLiteral("FILE"));
    parser.addOption(save);
    const QCommandLineOption saveDialog(QStringLiteral("save-dialog"),
                                        QStringLiteral("Render the digit settings dialog to FILE and exit."),
                                        QStringLiteral("FILE"));
    parser.addOption(saveDialog);
    parser.process(app);

    // Tested before the demo window is built; if both options are given, the dialog alone is
    // saved.
    if (parser.isSet(saveDialog)) {
        DigitDialog dialog(4, 2, 1, 3);
        dialog.adjustSize();
        return savePicture(dialog.grab().toImage(), parser.value(saveDialog)) ? 0 : 1;
    }

    DemoWindow window;
    if (parser.isSet(save)) {
        // The window is never shown here, so its layout has to be given its size before the grab.
        window.adjustSize();
        return savePicture(window.grab().toImage(), parser.value(save)) ? 0 : 1;
    }
    window.show();
    return app.exec();
}
