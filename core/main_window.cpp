// SPDX-License-Identifier: MIT
// Form1: its controls at their places, the background picture, the window drag, the digit settings
// for the whole grid and the clock tick.
#include "core/main_window.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/panel_artwork.h"
#include "core/ports.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QVariantMap>
#include <QWindow>

#include <cmath>

namespace {

QLabel* makeLabel(QWidget* parent, const QRect& place, const QFont& font, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->hide();
    return label;
}

int32_t toTwips(int pixels)
{
    return static_cast<int32_t>(pixels) * 15;
}

int fromTwips(int32_t twips)
{
    // Half a pixel rounds to the even neighbour, as the settings file's twips are rounded.
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) / 15.0));
}

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_clock(&QDateTime::currentDateTime)
{
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(PanelGeometry::kFormSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildControls();

    m_imgRes[0].setPicture(PanelArtwork::builtIn());

    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    using namespace PanelGeometry;

    m_chimei = new ChimeiCtl_DX(this);
    m_chimei->setObjectName(QStringLiteral("ChimeiCtl"));
    m_chimei->ReadProperties(
        QVariantMap{{QStringLiteral("backcolor"), 0x404040}, {QStringLiteral("forecolor"), 0x80C0FF}});
    m_chimei->setGeometry(kChimeiRect);

    // Degit(0) is a hidden spare: an information number aimed at no cell lands there.
    m_degit[0] = new Q_Degit(this);
    m_degit[0]->setGeometry(kDegit0Rect);
    m_degit[0]->hide();
    for (int i = 1; i <= kFareCells; ++i) {
        auto* digit = new Q_Degit(this);
        digit->setObjectName(QStringLiteral("Degit(%1)").arg(i));
        digit->ReadProperties(QVariantMap{{QStringLiteral("degitsize"), 2}, {QStringLiteral("degitstyle"), 1}});
        digit->setGeometry(degitRect(i));
        connect(digit, &Q_Degit::DblClick, this, [this, i] { Degit_DblClick(i); });
        m_degit[i] = digit;
    }

    m_seiriNum[0] = makeLabel(this, kLabel0Rect, Fonts::font(QStringLiteral("クオルヴェル数字平体"), 12.75, true),
                              QStringLiteral("１"));
    const QFont numeral = Fonts::font(QStringLiteral("Q_NumC2"), 12);
    for (int i = 1; i <= kFareCells; ++i) {
        m_seiriNum[i] = makeLabel(this, labelRect(i), numeral, QString::number(i));
        m_seiriNum[i]->setObjectName(QStringLiteral("lblSeiriNum(%1)").arg(i));
    }

    for (int j = 0; j < 2; ++j) {
        auto* clock = new Q_Degit(this);
        clock->ReadProperties(QVariantMap{{QStringLiteral("keta"), 2}});
        clock->setGeometry(kTimeDegitRects[j]);
        clock->hide();
        m_timeDegit[j] = clock;
    }
}

void Form1::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QWidget* Form1::messageOwner()
{
    if (isEnabled())
        return this;
    return QApplication::activeModalWidget();
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void Form1::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QColor grey = OleColor::toQColor(kWindowGrey);
    painter.fillRect(rect(), grey);
    if (!m_picture.isNull())
        painter.drawImage(QPoint(0, 0), m_picture);
}

void Form1::mousePressEvent(QMouseEvent* event)
{
    // Presses on the digits, the labels and the stop-name display are theirs, not the window's.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint()) != nullptr) {
        event->ignore();
        return;
    }
    event->accept();
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void Form1::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        m_dragging = false;
        event->ignore();
        return;
    }
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void Form1::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->ignore();
}

void Form1::Degit_DblClick(int index)
{
    Q_Degit& source = Degit(index);
    if (!source.UserSet())
        return;
    if (m_operatorPanel != nullptr)
        m_operatorPanel->setEnabled(false);
    if (source.ShowSetDlg() == 1) {
        const int16_t zeroMode = source.ZeroMode();
        const int16_t shift = source.Shift();
        const int16_t fillZero = source.FillZero();
        for (int i = 1; i <= kFareCells; ++i) {
            Q_Degit& digit = Degit(i);
            // Assigning the value again redraws it under the new format.
            const QVariant value = digit.Value();
            digit.setShift(shift);
            digit.setFillZero(fillZero);
            digit.setZeroMode(zeroMode);
            digit.setValue(value);
        }
    }
    if (m_operatorPanel != nullptr)
        m_operatorPanel->setEnabled(true);
}

void Form1::Timer1_Timer()
{
    const QString now = m_clock().time().toString(QStringLiteral("HH:mm:ss"));
    TimeDegit(0).setValue(now.mid(0, 2).toDouble());
    TimeDegit(1).setValue(now.mid(3, 2).toDouble());
}

void Form1::SetWindowRgn()
{
    setMask(QRegion(QRect(QPoint(0, 0), PanelGeometry::kFormSize)));
    update();
}

void Form1::DeleteRgn()
{
    // The shape was handed to the window when it was set and goes with the window.
}

void Form1::GetFormInfo(FormInfoRecord& record) const
{
    record.FormLeft = toTwips(pos().x());
    record.FormTop = toTwips(pos().y());
}

void Form1::SetFormInfo(const FormInfoRecord& record)
{
    move(fromTwips(record.FormLeft), pos().y());
    move(pos().x(), fromTwips(record.FormTop));
}
