// SPDX-License-Identifier: MIT
// ChimeiCtl_DX: the stop-name dot display with its "次は" lead-in.
#pragma once

#include "controls/chimei_layout.h"
#include "controls/dot_cell.h"
#include "controls/scroll_motion.h"
#include "controls/view_scale.h"

#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <optional>

/// The window (the frame, 432 pixels wide) shows part of the strip, which carries the name's dots
/// and is drawn once per SetChimei. A long name moves the strip from the right edge to past the
/// left, pass after pass, on a timer at the display's rate, its place taken from a monotonic clock.
/// Colours are 0x00BBGGRR.
class ChimeiCtl_DX : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChimeiCtl_DX)

public:
    /// A new instance: the field defaults and the design colours (background 0x404040, dots
    /// 0x80C0FF). Nothing is drawn until the first SetChimei.
    explicit ChimeiCtl_DX(QWidget* parent = nullptr);
    ~ChimeiCtl_DX() override;

    // Properties. No write redraws the name; the next SetChimei shows the change.
    /// Background of the strip and the frame; a write erases the strip's image.
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t color);
    /// Colour of the dots drawn from now on.
    int32_t ForeColor() const { return m_foreColor; }
    void setForeColor(int32_t color);
    /// Scroll speed: a step moves Speed / 200 + Speed \ 200 pixels.
    int16_t Speed() const { return m_speed; }
    void setSpeed(int16_t speed);
    /// Milliseconds between passes, the window empty.
    int32_t ScrollStartWait() const { return m_scrollStartWait; }
    void setScrollStartWait(int32_t milliseconds);
    /// Stored only.
    int16_t Mode() const { return m_mode; }
    void setMode(int16_t mode);
    /// The frame's appearance (0 flat, 1 three-dimensional); the frame has no border, so it shows nothing.
    int16_t Appearance() const { return m_appearance; }
    void setAppearance(int16_t appearance);
    /// Face rule of the name's cells, 0 … 4.
    int16_t FontMode() const { return m_fontMode; }
    void setFontMode(int16_t mode);
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool bold);
    /// Lead-in: 0 none, 1 "次は" with a smaller "は", 2 both the same size. Other writes store 0.
    int16_t TsugiwaMode() const { return m_tsugiwaMode; }
    void setTsugiwaMode(int16_t mode);
    int32_t TsugiwaColor() const { return m_tsugiwaColor; }
    void setTsugiwaColor(int32_t color);
    /// Faces of the lead-in, 0 … 3.
    int16_t TsugiwaFontMode() const { return m_tsugiwaFontMode; }
    void setTsugiwaFontMode(int16_t mode);
    bool TsugiwaBold() const { return m_tsugiwaBold; }
    void setTsugiwaBold(bool bold);

    /// Shows the name; the empty text clears the strip. Returns at once: a name of nine cells or more
    /// (the lead-in counted) starts scrolling, a standing name ends a scroll, and the empty text leaves
    /// a running scroll moving the empty strip.
    void SetChimei(const QString& strText);
    /// Renders one cell with its top-left pixel at X, Y of the strip in ForeColor. `strText` may be
    /// replaced by the form it is drawn as.
    void DrawDot54(int32_t X, int32_t Y, QString& strText);
    /// Renders "次は" into the first two cells of the strip in TsugiwaColor.
    void DrawTsugiwa();
    /// Repaints at once.
    void Refresh();

    // Stored instance settings: names match without regard to letter case.
    /// Takes every stored value (a missing one gives its stored default) without checks and without
    /// drawing. A value of the wrong kind counts as missing; numbers saturate to the field's range.
    void ReadProperties(const QVariantMap& bag);
    /// The values that differ from their stored defaults, under their own names.
    QVariantMap WriteProperties() const;
    /// Names of the properties written since creation or the last ReadProperties.
    QStringList changedProperties() const;

    /// Ends a running scroll with the strip at left 0 (what a standing name's SetChimei does).
    void stopScroll();
    bool isScrolling() const { return m_motion.has_value(); }

    // What the display shows, for tests and tools.
    const QImage& stripImage() const { return m_strip; }
    int stripWidth() const { return m_strip.width(); }
    /// Left edge of the strip in the frame, in pixels.
    int stripLeft() const { return m_stripLeft; }
    const DotCell::Scratch& scratch() const { return m_scratch; }

    /// The clock that places a scrolling strip; set it before a scroll starts.
    void setClock(MonotonicClock clock);
    /// One frame of the scroll: places the strip from the clock and invalidates what moved, which it
    /// returns (empty when nothing moved). The frame timer calls it; tests call it with a fake clock.
    QRect advanceFrame();
    /// Shortest interval between frames in milliseconds: the display's frame time.
    int frameInterval() const { return m_frameInterval; }
    /// Milliseconds until the frame timer places the strip next; −1 when it is not running.
    int nextFrameIn() const { return m_frameTimer.isActive() ? m_frameTimer.interval() : -1; }

    QSize sizeHint() const override;

    /// The whole-number scale the display is shown at (1 … ViewScale::kMax): the widget is the ×1
    /// size times the scale and every dot is an exact square of scale × scale screen pixels. The
    /// strip, its places and the rectangles above stay in ×1 pixels.
    int viewScale() const { return m_viewScale; }
    void setViewScale(int scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clearStrip(int width);
    /// The strip was drawn on: its enlarged copy is out of date.
    void stripChanged() { m_scaledStrip = QImage(); }
    /// The strip at the view scale, made once per drawing and scale while it moves; null when it
    /// stands or would take more memory than a long name is worth (the strip is then enlarged
    /// while painting).
    const QImage& scaledStrip();
    void startScroll();
    /// Sets the frame timer for the next frame; `moved` when this frame moved the strip.
    void scheduleFrame(bool moved);
    void placeStrip(int left);
    QRect stripRect(int left) const;
    /// The widget's area in ×1 pixels, and a ×1 rectangle repainted on the scaled widget.
    QRect logicalRect() const;
    void updateLogical(const QRect& area);
    void markChanged(const QString& name) { m_changed.insert(name); }

    int32_t m_backColor = 0x404040;
    int32_t m_foreColor = 0x80C0FF;
    int16_t m_speed = 5;
    int32_t m_scrollStartWait = 1500;
    int16_t m_mode = 0;
    int16_t m_appearance = 1;
    int16_t m_fontMode = 0;
    bool m_fontBold = false;
    int16_t m_tsugiwaMode = 0;
    int32_t m_tsugiwaColor = 0x79B9FF;
    int16_t m_tsugiwaFontMode = 0;
    bool m_tsugiwaBold = false;

    QImage m_strip;
    QImage m_scaledStrip;
    int m_stripLeft = 0;
    int m_viewScale = 1;
    DotCell::Scratch m_scratch;

    MonotonicClock m_clock;
    std::optional<ScrollMotion> m_motion;
    QTimer m_frameTimer;
    int m_frameInterval = 16;
    QSet<QString> m_changed;
};
