// SPDX-License-Identifier: MIT
// Form1: its controls at their places, the background picture, the window drag, the digit settings
// for the whole grid and the clock tick.
#include "core/main_window.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "controls/view_scale.h"
#include "core/panel_artwork.h"
#include "core/ports.h"
#include "core/window_place.h"
#include "platform/base/twips.h"
#include "platform/gui/fonts.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QVariantMap>
#include <QWindow>

#include <algorithm>

namespace {

/// A ticket-number label that keeps its ×1 font and draws its text through a scaled painter, so
/// the text is rendered anew at the size it is shown at; at ×1 it is a plain label.
class ScaledLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    void setViewScale(int scale)
    {
        m_scale = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_scale == 1) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.scale(m_scale, m_scale);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(QRect(0, 0, width() / m_scale, height() / m_scale), int(alignment()), text());
    }

private:
    int m_scale = 1;
};

QLabel* makeLabel(QWidget* parent, const QRect& place, const QFont& font, const QString& text)
{
    auto* label = new ScaledLabel(text, parent);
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

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_clock(&QDateTime::currentDateTime)
{
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(PanelGeometry::kFormSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    buildControls();

    // Drawn when it is first shown: a settings file with pictures of its own never needs it.
    m_imgRes[0].setPicture(PanelPicture::builtIn());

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

void Form1::setPicture(const PanelPicture& picture)
{
    if (picture == m_picture)
        return;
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

void Form1::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The display in ×1 pixels on a scaled painter; the picture draws itself at the scale.
    const QTransform view =
        QTransform::fromTranslate(m_viewOrigin.x(), m_viewOrigin.y()).scale(m_viewScale, m_viewScale);
    const QRect display(QPoint(0, 0), PanelGeometry::kFormSize);
    const auto paintPicture = [&] {
        painter.setTransform(view);
        if (!QRect(QPoint(0, 0), m_picture.size()).contains(display))
            painter.fillRect(display, OleColor::toQColor(kWindowGrey));
        m_picture.paint(painter);
    };
    if (m_picture.isBuiltIn()) {
        // Drawn, not copied: in one pass.
        if (m_fullScreen)
            painter.fillRect(rect(), Qt::black);
        painter.setClipRect(view.mapRect(display));
        paintPicture();
        return;
    }
    // A picture is copied piece by piece, into the rectangles that the opaque children (the digits,
    // the stop-name display) leave: into a plain rectangle the raster engine copies it at once, but
    // a clip with holes sends it through its general painting, which Qt spreads over threads it
    // starts there and then (4 ms at the first paint, 2 ms at each one after).
    QRegion pieces = event->region();
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->testAttribute(Qt::WA_OpaquePaintEvent))
            pieces -= child->geometry();
    }
    const QRect shownDisplay = view.mapRect(display);
    for (const QRect& piece : pieces) {
        painter.resetTransform();
        painter.setClipRect(piece);
        if (m_fullScreen)
            painter.fillRect(piece, Qt::black);
        if (!piece.intersects(shownDisplay))
            continue;
        painter.setClipRect(piece & shownDisplay);
        paintPicture();
    }
}

void Form1::mousePressEvent(QMouseEvent* event)
{
    // Presses on the digits, the labels and the stop-name display are theirs, not the window's; a
    // display that fills its screen stays where it is.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint()) != nullptr || m_fullScreen) {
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
    m_shaped = true;
    applyMask();
    update();
}

void Form1::applyMask()
{
    if (!m_shaped)
        return;
    // The shape is the display at its scale; in full screen the black around it belongs to the window.
    if (m_fullScreen)
        setMask(QRegion(rect()));
    else
        setMask(QRegion(QRect(QPoint(0, 0), PanelGeometry::kFormSize * m_viewScale)));
}

void Form1::DeleteRgn()
{
    // The shape was handed to the window when it was set and goes with the window.
}

void Form1::GetFormInfo(FormInfoRecord& record) const
{
    // In full screen the settings keep the place of the window, to which leaving it returns.
    const QPoint place = m_fullScreen ? m_windowedPos : pos();
    record.FormLeft = Twips::fromPixels(place.x());
    record.FormTop = Twips::fromPixels(place.y());
}

void Form1::SetFormInfo(const FormInfoRecord& record)
{
    const QPoint place(Twips::toPixels(Twips::clampPosition(record.FormLeft)),
                       Twips::toPixels(Twips::clampPosition(record.FormTop)));
    if (m_fullScreen) {
        m_windowedPos = place;
        return;
    }
    move(place.x(), pos().y());
    move(pos().x(), place.y());
}

// --- the view ------------------------------------------------------------------------------------

int Form1::fittingScale(const QSize& area)
{
    const QSize form = PanelGeometry::kFormSize;
    return ViewScale::limited(std::min(area.width() / form.width(), area.height() / form.height()));
}

QScreen* Form1::displayScreen() const
{
    // Before the window is shown its frame is its client area, at the place it is to open.
    const QRect frame = frameGeometry();
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect on = frame.intersected(screen->geometry());
        const qint64 area = on.isEmpty() ? 0 : qint64(on.width()) * on.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

int Form1::largestWindowScale() const
{
    const QScreen* on = displayScreen();
    if (on == nullptr)
        return kMaxWindowScale;
    return WindowPlace::largestFittingScale(PanelGeometry::kFormSize, on->availableGeometry().size(), kMaxWindowScale);
}

QPoint Form1::toLogical(const QPoint& windowPoint) const
{
    const QPoint p = windowPoint - m_viewOrigin;
    // Rounded toward minus infinity, so the pixels of one ×1 pixel all map onto it.
    const auto down = [this](int v) { return v >= 0 ? v / m_viewScale : -((-v + m_viewScale - 1) / m_viewScale); };
    return {down(p.x()), down(p.y())};
}

QPoint Form1::toWindow(const QPoint& logicalPoint) const
{
    return m_viewOrigin + logicalPoint * m_viewScale;
}

QRect Form1::scaled(const QRect& logical) const
{
    return {toWindow(logical.topLeft()), logical.size() * m_viewScale};
}

void Form1::setWindowScale(int scale)
{
    m_windowScale = std::clamp(scale, 1, kMaxWindowScale);
    // A scale chosen in full screen is the window's: the display goes back to a window of that size.
    if (m_fullScreen) {
        setFullScreenView(false);
        return;
    }
    applyView();
    keepOnScreen();
}

void Form1::keepOnScreen()
{
    // A window grown past the edge of its screen's available area moves back inside it.
    const QScreen* on = displayScreen();
    if (on == nullptr)
        return;
    const QRect frame = frameGeometry();
    const QPoint inside = WindowPlace::moveInside(frame, on->availableGeometry());
    if (inside != frame.topLeft())
        move(inside);
}

void Form1::setFullScreenView(bool on)
{
    if (on == m_fullScreen)
        return;
    if (on) {
        m_windowedPos = pos();
        // The screen the display stands on: the one under its centre.
        const QScreen* display = QGuiApplication::screenAt(frameGeometry().center());
        if (display == nullptr)
            display = screen();
        const QRect area = display != nullptr ? display->geometry() : QRect(pos(), size());
        m_fullScreen = true;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setGeometry(area);
        setWindowState(windowState() | Qt::WindowFullScreen);
    } else {
        m_fullScreen = false;
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    }
    applyView();
    if (!on)
        move(m_windowedPos);
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window system may give a full-screen window its size only after it was asked for.
    if (m_fullScreen)
        applyView();
}

void Form1::applyView()
{
    using namespace PanelGeometry;
    if (m_fullScreen) {
        m_viewScale = fittingScale(size());
        const QSize shown = kFormSize * m_viewScale;
        m_viewOrigin = QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    } else {
        m_viewScale = m_windowScale;
        m_viewOrigin = QPoint(0, 0);
        setFixedSize(kFormSize * m_viewScale);
    }

    // The controls size themselves at the scale; the window puts them at their ×1 places scaled.
    m_chimei->setViewScale(m_viewScale);
    m_chimei->move(toWindow(kChimeiRect.topLeft()));
    m_degit[0]->setViewScale(m_viewScale);
    m_degit[0]->move(toWindow(kDegit0Rect.topLeft()));
    for (int i = 1; i <= kFareCells; ++i) {
        m_degit[i]->setViewScale(m_viewScale);
        m_degit[i]->move(toWindow(degitRect(i).topLeft()));
    }
    for (int j = 0; j < 2; ++j) {
        m_timeDegit[j]->setViewScale(m_viewScale);
        m_timeDegit[j]->move(toWindow(kTimeDegitRects[j].topLeft()));
    }
    for (int i = 0; i <= kFareCells; ++i) {
        auto* label = static_cast<ScaledLabel*>(m_seiriNum[i]);
        label->setGeometry(scaled(i == 0 ? kLabel0Rect : labelRect(i)));
        label->setViewScale(m_viewScale);
    }
    applyMask();
    update();
    if (m_viewChanged)
        m_viewChanged();
}

void Form1::fillViewMenu(QMenu& menu)
{
    QMenu* scales = menu.addMenu(QStringLiteral("表示倍率"));
    auto* group = new QActionGroup(scales);
    for (int s = 1; s <= kMaxWindowScale; ++s) {
        QAction* action = scales->addAction(QStringLiteral("×%1").arg(s));
        action->setCheckable(true);
        action->setChecked(!m_fullScreen && s == m_windowScale);
        action->setActionGroup(group);
        // A window that would not fit on its screen is not offered.
        action->setEnabled(s <= largestWindowScale());
        connect(action, &QAction::triggered, this, [this, s] { setWindowScale(s); });
    }
    QAction* full = menu.addAction(QStringLiteral("全画面表示"));
    full->setCheckable(true);
    full->setChecked(m_fullScreen);
    full->setShortcut(QKeySequence(Qt::Key_F11));
    full->setShortcutVisibleInContextMenu(true);
    connect(full, &QAction::triggered, this, [this](bool on) { setFullScreenView(on); });
}

void Form1::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    fillViewMenu(menu);
    menu.exec(event->globalPos());
    event->accept();
}
