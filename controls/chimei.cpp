// SPDX-License-Identifier: MIT
// The stop-name dot display: drawing the strip once per name, moving it while a long name runs.
#include "controls/chimei.h"

#include "controls/property_bag.h"
#include "platform/gui/ole_color.h"

#include <QColor>
#include <QHash>
#include <QMetaType>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace {

using ChimeiLayout::kFrameHeight;
using ChimeiLayout::kFrameWidth;
using ChimeiLayout::kStripHeight;
using ChimeiLayout::kStripTop;

// Stored defaults: a window stores only values that differ from these.
constexpr int32_t kStoredBackColor = 0x808080;
constexpr int32_t kStoredForeColor = 0x00BEFF;
constexpr int16_t kDefaultSpeed = 5;
constexpr int32_t kDefaultScrollStartWait = 1500;
constexpr int16_t kDefaultAppearance = 1;
constexpr int32_t kDefaultTsugiwaColor = 0x79B9FF;

// The scratch surface's size: the 14 point the lead-in leaves behind, and its small "は".
constexpr qreal kCellPoints = 14.0;
constexpr qreal kSmallHaPoints = 12.0;
constexpr int kSmallHaTop = 4;

// The longest the frame timer sleeps; it then looks at the clock again.
constexpr int64_t kMaxFrameWaitMs = 1000;

// The most the enlarged strip may take: a name of about 25 cells at the full-screen scale of a 4K
// screen. A longer one is enlarged piece by piece as it is painted.
constexpr qsizetype kMaxScaledStripBytes = qsizetype{16} * 1024 * 1024;

} // namespace

ChimeiCtl_DX::ChimeiCtl_DX(QWidget* parent) : QWidget(parent), m_clock(steadyClock())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
    clearStrip(kFrameWidth);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &ChimeiCtl_DX::advanceFrame);
}

ChimeiCtl_DX::~ChimeiCtl_DX() = default;

QSize ChimeiCtl_DX::sizeHint() const
{
    return QSize(kFrameWidth, kStripHeight) * m_viewScale;
}

void ChimeiCtl_DX::setViewScale(int scale)
{
    scale = ViewScale::limited(scale);
    if (scale == m_viewScale)
        return;
    m_viewScale = scale;
    stripChanged();
    resize(sizeHint());
    update();
}

void ChimeiCtl_DX::setBackColor(int32_t color)
{
    m_backColor = color;
    clearStrip(m_strip.width());
    update();
    markChanged(QStringLiteral("BackColor"));
}

void ChimeiCtl_DX::setForeColor(int32_t color)
{
    m_foreColor = color;
    markChanged(QStringLiteral("ForeColor"));
}

void ChimeiCtl_DX::setSpeed(int16_t speed)
{
    m_speed = speed;
    if (m_motion) {
        m_motion->advanceTo(m_clock());
        m_motion->setSpeed(m_speed);
        scheduleFrame(false);
    }
    markChanged(QStringLiteral("Speed"));
}

void ChimeiCtl_DX::setScrollStartWait(int32_t milliseconds)
{
    m_scrollStartWait = milliseconds;
    if (m_motion) {
        m_motion->advanceTo(m_clock());
        m_motion->setStartWait(m_scrollStartWait);
        scheduleFrame(false);
    }
    markChanged(QStringLiteral("ScrollStartWait"));
}

void ChimeiCtl_DX::setMode(int16_t mode)
{
    m_mode = mode;
    markChanged(QStringLiteral("Mode"));
}

void ChimeiCtl_DX::setAppearance(int16_t appearance)
{
    m_appearance = appearance;
    markChanged(QStringLiteral("Appearance"));
}

void ChimeiCtl_DX::setFontMode(int16_t mode)
{
    m_fontMode = mode;
    markChanged(QStringLiteral("FontMode"));
}

void ChimeiCtl_DX::setFontBold(bool bold)
{
    m_scratch.setBold(bold);
    m_fontBold = bold;
    markChanged(QStringLiteral("FontBold"));
}

void ChimeiCtl_DX::setTsugiwaMode(int16_t mode)
{
    m_tsugiwaMode = mode >= 0 && mode <= 2 ? mode : int16_t{0};
    markChanged(QStringLiteral("TsugiwaMode"));
}

void ChimeiCtl_DX::setTsugiwaColor(int32_t color)
{
    m_tsugiwaColor = color;
    markChanged(QStringLiteral("TsugiwaColor"));
}

void ChimeiCtl_DX::setTsugiwaFontMode(int16_t mode)
{
    m_tsugiwaFontMode = mode;
    markChanged(QStringLiteral("TsugiwaFontMode"));
}

void ChimeiCtl_DX::setTsugiwaBold(bool bold)
{
    m_tsugiwaBold = bold;
    markChanged(QStringLiteral("TsugiwaBold"));
}

void ChimeiCtl_DX::SetChimei(const QString& strText)
{
    update();
    if (strText.isEmpty()) {
        clearStrip(m_strip.width());
        return; // a running scroll goes on, moving the empty strip
    }

    const bool tsugiwa = m_tsugiwaMode != 0;
    // The name is cut into cells once; only the cells that fit on the strip keep their texts.
    const ChimeiLayout::NameCells cells = ChimeiLayout::nameCells(strText);
    const ChimeiLayout::Layout layout = ChimeiLayout::layoutFor(cells, tsugiwa);
    clearStrip(layout.stripWidth);
    if (tsugiwa)
        DrawTsugiwa();
    for (int k = 1; k <= layout.cellCount; ++k) {
        QString cell = cells.texts.at(k - 1);
        DrawDot54(layout.cellLeft(k), 0, cell);
    }

    if (layout.scrolls)
        startScroll();
    else
        stopScroll();
}

void ChimeiCtl_DX::DrawDot54(int32_t X, int32_t Y, QString& strText)
{
    m_scratch.clear();
    if (strText.isEmpty())
        return;
    strText = DotCell::substitute(strText);
    m_scratch.setFace(DotCell::faceForCell(m_fontMode, strText));
    m_scratch.setBold(m_fontBold);
    m_scratch.print(strText);
    DotCell::stampDots(m_strip, X, Y, m_scratch.image(), DotCell::toRgb(m_foreColor));
    stripChanged();
    update();
}

void ChimeiCtl_DX::DrawTsugiwa()
{
    const QRgb color = DotCell::toRgb(m_tsugiwaColor);

    m_scratch.clear();
    m_scratch.setPointSize(kCellPoints);
    // The lead-in has a weight setting of its own; the name's FontBold does not carry over to it.
    m_scratch.setBold(m_tsugiwaBold);
    // Faces outside the four choices are left as the scratch surface last had them.
    if (m_tsugiwaFontMode == 0 || m_tsugiwaFontMode == 1)
        m_scratch.setFace(DotCell::gothicFace());
    else if (m_tsugiwaFontMode == 2 || m_tsugiwaFontMode == 3)
        m_scratch.setFace(DotCell::minchoFace());
    m_scratch.print(QStringLiteral("次"));
    DotCell::stampDots(m_strip, 0, 0, m_scratch.image(), color);

    m_scratch.clear();
    if (m_tsugiwaMode == 1) {
        m_scratch.setPointSize(kSmallHaPoints);
        m_scratch.setPrintTop(kSmallHaTop);
    } else {
        m_scratch.setPointSize(kCellPoints);
    }
    if (m_tsugiwaFontMode == 0 || m_tsugiwaFontMode == 3)
        m_scratch.setFace(DotCell::gothicFace());
    else if (m_tsugiwaFontMode == 1 || m_tsugiwaFontMode == 2)
        m_scratch.setFace(DotCell::minchoFace());
    m_scratch.setBold(m_tsugiwaBold);
    m_scratch.print(QStringLiteral("は"));
    DotCell::stampDots(m_strip, ChimeiLayout::kCellPixels, 0, m_scratch.image(), color);
    stripChanged();

    m_scratch.setPointSize(kCellPoints);
    m_scratch.setPrintTop(0);
    m_scratch.setBold(false);
    update();
}

void ChimeiCtl_DX::Refresh()
{
    repaint();
}

void ChimeiCtl_DX::ReadProperties(const QVariantMap& values)
{
    const PropertyBag bag(values);
    m_backColor = bag.color(QStringLiteral("BackColor"), kStoredBackColor);
    m_foreColor = bag.color(QStringLiteral("ForeColor"), kStoredForeColor);
    m_speed = bag.int16(QStringLiteral("Speed"), kDefaultSpeed);
    m_scrollStartWait = bag.int32(QStringLiteral("ScrollStartWait"), kDefaultScrollStartWait);
    m_mode = bag.int16(QStringLiteral("Mode"), 0);
    m_appearance = bag.int16(QStringLiteral("Appearance"), kDefaultAppearance);
    m_fontMode = bag.int16(QStringLiteral("FontMode"), 0);
    m_fontBold = bag.boolean(QStringLiteral("FontBold"), false);
    m_tsugiwaMode = bag.int16(QStringLiteral("TsugiwaMode"), 0);
    m_tsugiwaColor = bag.color(QStringLiteral("TsugiwaColor"), kDefaultTsugiwaColor);
    m_tsugiwaFontMode = bag.int16(QStringLiteral("TsugiwaFontMode"), 0);
    m_tsugiwaBold = bag.boolean(QStringLiteral("TsugiwaBold"), false);
    m_changed.clear();

    // The new background shows at once; no name is drawn.
    clearStrip(m_strip.width());
    update();
    if (m_motion) {
        m_motion->advanceTo(m_clock());
        m_motion->setSpeed(m_speed);
        m_motion->setStartWait(m_scrollStartWait);
        scheduleFrame(false);
    }
}

QVariantMap ChimeiCtl_DX::WriteProperties() const
{
    QVariantMap bag;
    const auto put = [&bag](const QString& name, auto value, auto fallback) {
        if (value != fallback)
            bag.insert(name, QVariant::fromValue(value));
    };
    put(QStringLiteral("BackColor"), int{m_backColor}, int{kStoredBackColor});
    put(QStringLiteral("ForeColor"), int{m_foreColor}, int{kStoredForeColor});
    put(QStringLiteral("Speed"), int{m_speed}, int{kDefaultSpeed});
    put(QStringLiteral("ScrollStartWait"), int{m_scrollStartWait}, int{kDefaultScrollStartWait});
    put(QStringLiteral("Mode"), int{m_mode}, 0);
    put(QStringLiteral("Appearance"), int{m_appearance}, int{kDefaultAppearance});
    put(QStringLiteral("FontMode"), int{m_fontMode}, 0);
    put(QStringLiteral("FontBold"), m_fontBold, false);
    put(QStringLiteral("TsugiwaMode"), int{m_tsugiwaMode}, 0);
    put(QStringLiteral("TsugiwaColor"), int{m_tsugiwaColor}, int{kDefaultTsugiwaColor});
    put(QStringLiteral("TsugiwaFontMode"), int{m_tsugiwaFontMode}, 0);
    put(QStringLiteral("TsugiwaBold"), m_tsugiwaBold, false);
    return bag;
}

QStringList ChimeiCtl_DX::changedProperties() const
{
    QStringList names(m_changed.cbegin(), m_changed.cend());
    names.sort();
    return names;
}

void ChimeiCtl_DX::stopScroll()
{
    m_motion.reset();
    m_scaledStrip = QImage();
    m_frameTimer.stop();
    placeStrip(0);
}

void ChimeiCtl_DX::setClock(MonotonicClock clock)
{
    m_clock = clock ? std::move(clock) : steadyClock();
}

QRect ChimeiCtl_DX::advanceFrame()
{
    if (!m_motion)
        return {};
    m_motion->advanceTo(m_clock());
    const int before = m_stripLeft;
    placeStrip(m_motion->leftPixel());
    scheduleFrame(m_stripLeft != before);
    if (m_stripLeft == before)
        return {};
    return stripRect(before).united(stripRect(m_stripLeft)).intersected(logicalRect());
}

void ChimeiCtl_DX::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int s = m_viewScale;
    const QRect strip = stripRect(m_stripLeft);
    // The strip's place on the widget, and the part of it to paint.
    const QRect shown(strip.topLeft() * s, strip.size() * s);
    const QRect target = shown.intersected(event->rect());
    // Only what the strip leaves uncovered gets the background.
    const QColor back = OleColor::toQColor(m_backColor);
    for (const QRect& area : event->region() - QRegion(target))
        painter.fillRect(area, back);
    if (target.isEmpty())
        return;
    const QPoint origin(m_stripLeft * s, kStripTop * s);
    if (const QImage& scaled = scaledStrip(); !scaled.isNull()) {
        painter.drawImage(target.topLeft(), scaled, target.translated(-origin));
        return;
    }
    // Painted in ×1 pixels on a scaled painter: without smooth transformation the strip is sampled
    // nearest-neighbour, so each 2 × 2 dot becomes an exact square of whole screen pixels.
    const QRect logical(QPoint(target.left() / s, target.top() / s),
                        QPoint((target.right() + s) / s - 1, (target.bottom() + s) / s - 1));
    const QRect part = strip.intersected(logical);
    painter.setClipRect(target);
    painter.scale(s, s);
    painter.drawImage(part, m_strip, part.translated(-m_stripLeft, -kStripTop));
}

const QImage& ChimeiCtl_DX::scaledStrip()
{
    const int s = m_viewScale;
    const qsizetype bytes = qsizetype(m_strip.width()) * s * m_strip.height() * s * 4;
    // Only a moving strip is painted often enough to be worth its enlarged copy.
    if (m_scaledStrip.isNull() && s > 1 && m_motion && bytes <= kMaxScaledStripBytes)
        m_scaledStrip = m_strip.scaled(m_strip.size() * s, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // At ×1 the strip itself is the picture.
    return s == 1 ? m_strip : m_scaledStrip;
}

void ChimeiCtl_DX::clearStrip(int width)
{
    if (m_strip.width() != width || m_strip.height() != kStripHeight || m_strip.format() != QImage::Format_RGB32)
        m_strip = QImage(width, kStripHeight, QImage::Format_RGB32);
    m_strip.fill(OleColor::toQColor(m_backColor));
    stripChanged();
}

void ChimeiCtl_DX::startScroll()
{
    if (m_speed == 0)
        m_speed = 1;
    m_motion.emplace(kFrameWidth, m_strip.width(), m_speed, m_scrollStartWait, m_clock());
    placeStrip(m_motion->leftPixel());

    // Frames at the display's rate at most; the clock, not the timer, sets the pace. The interval is
    // rounded down (60 Hz gives 16 ms, not 17).
    const QScreen* display = screen();
    const qreal hz = display ? display->refreshRate() : 0.0;
    m_frameInterval = hz >= 1.0 ? std::clamp(static_cast<int>(1000.0 / hz), 4, 50) : 16;
    scheduleFrame(true);
}

void ChimeiCtl_DX::scheduleFrame(bool moved)
{
    if (!m_motion)
        return;
    // A strip that moves a pixel or more a frame is placed every frame. A slower one is placed the
    // moment its next pixel is due, so its moves are painted evenly spaced (a pixel every 40 ms at
    // Speed 5, not 32 or 48 ms on a frame grid) and the timer sleeps through a pause between passes.
    const int64_t untilNs = (m_motion->nextPixelChange() - m_clock()).count();
    const int64_t untilMs = std::clamp<int64_t>((untilNs + 999'999) / 1'000'000, 1, kMaxFrameWaitMs);
    m_frameTimer.start(static_cast<int>(moved ? std::max<int64_t>(untilMs, m_frameInterval) : untilMs));
}

void ChimeiCtl_DX::placeStrip(int left)
{
    if (left == m_stripLeft)
        return;
    const int dx = left - m_stripLeft;
    const QRect changed = stripRect(m_stripLeft).united(stripRect(left)).intersected(logicalRect());
    m_stripLeft = left;
    // A step of a running pass: what is on the screen already moves over (the window system copies
    // it), and only the columns that come in are painted. The strip and the background beside it
    // lie in one band, so the band moves as a whole. At ×1 painting the band anew costs no more
    // than having it copied, and leaves the window system less to do.
    if (isVisible() && m_viewScale > 1 && dx < 0 && -dx < kFrameWidth) {
        const QRect band = QRect(0, kStripTop, kFrameWidth, kStripHeight).intersected(logicalRect());
        scroll(dx * m_viewScale, 0, QRect(band.topLeft() * m_viewScale, band.size() * m_viewScale));
        return;
    }
    updateLogical(changed);
}

QRect ChimeiCtl_DX::stripRect(int left) const
{
    // The frame clips the strip.
    return QRect(left, kStripTop, m_strip.width(), m_strip.height())
        .intersected(QRect(0, 0, kFrameWidth, kFrameHeight));
}

QRect ChimeiCtl_DX::logicalRect() const
{
    return {0, 0, width() / m_viewScale, height() / m_viewScale};
}

void ChimeiCtl_DX::updateLogical(const QRect& area)
{
    update(QRect(area.topLeft() * m_viewScale, area.size() * m_viewScale));
}
