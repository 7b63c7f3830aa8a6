// SPDX-License-Identifier: MIT
// Q_Degit: a row of segment digit cells. Every cell shows the unlit pattern in a dim colour; the value's
// characters are lit over it, right-aligned, one character a cell.
#pragma once

#include "controls/degit_glyphs.h"
#include "controls/view_scale.h"
#include "platform/gui/ole_color.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <memory>

/// Cell geometry of the four sizes. Any DegitSize other than 1, 2 or 3 uses the row of 0.
namespace DegitLayout {
/// Cell width and height in pixels (twips ÷ 15): 13 × 20, 17 × 26, 19 × 29, 11 × 15.
QSize cellSize(int16_t degitSize);
/// Nominal point size of the face for the size (18, 24, 27, 14). The glyphs are fitted to the cell
/// rather than printed at this size, so it only documents the row.
int pointSize(int16_t degitSize);
/// The control's size for a digit count; a count outside 1 … 15 gives no cells.
QSize controlSize(int16_t keta, int16_t degitSize);
} // namespace DegitLayout

/// The formatting of a value into the characters the cells show. No widgets involved.
namespace DegitText {
/// Zero handling, zero fill and shift, in that order, then the rightmost `keta` characters (nothing
/// for a count of 0 or less). Numbers compare by value, and so does a text that reads as a number;
/// the empty text and a space equal no number. A FillZero of 0 or less fills nothing.
QString shownText(const QVariant& value, int16_t zeroMode, int16_t fillZero, int16_t shift, int16_t keta);
} // namespace DegitText

class QPainter;

class Q_Degit : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Q_Degit)

public:
    // Defaults of a new instance (and of the stored settings).
    static constexpr int32_t kDefaultBaseForeColor = 0x969696;
    static constexpr int32_t kDefaultDegitForeColor = 0x72D2F8;
    static constexpr int32_t kDefaultBackColor = 0x808080;
    static constexpr int16_t kDefaultKeta = 4;

    explicit Q_Degit(QWidget* parent = nullptr);
    ~Q_Degit() override;

    // Properties. Setters correct out-of-range values silently; the comments say which ones redraw.
    int32_t BaseForeColor() const { return m_baseForeColor; }
    void setBaseForeColor(int32_t color); ///< redraws
    int32_t DegitForeColor() const { return m_degitForeColor; }
    void setDegitForeColor(int32_t color); ///< redraws
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t color); ///< redraws
    int16_t FillZero() const { return m_fillZero; }
    void setFillZero(int16_t digits); ///< the smaller of the value and Keta; shows at the next redraw
    int16_t ZeroMode() const { return m_zeroMode; }
    void setZeroMode(int16_t mode); ///< 4 or more becomes 0; shows at the next redraw
    int16_t Shift() const { return m_shift; }
    void setShift(int16_t cells); ///< limited to 0 … Keta − 1; shows at the next redraw
    int16_t Keta() const { return m_keta; }
    void setKeta(int16_t count); ///< 0 or less, or 16 or more, becomes 4; resizes and redraws
    int16_t DegitSize() const { return m_degitSize; }
    void setDegitSize(int16_t size); ///< anything but 1 … 3 becomes 0; resizes and redraws
    int16_t DegitStyle() const { return m_degitStyle; }
    void setDegitStyle(int16_t style); ///< 1 DSEG7 Modern, 2 DSEG14 Classic, else DSEG7 Classic; redraws
    /// The value exactly as it was set: invalid (empty), a number or a string.
    QVariant Value() const { return m_value; }
    void setValue(const QVariant& value); ///< redraws
    /// Whether the host may open the settings dialog on a double-click; only stored here.
    bool UserSet() const { return m_userSet; }
    void setUserSet(bool allowed);
    /// Fixed at creation: no extra character spacing, bold digits.
    int32_t CharExtra() const { return m_charExtra; }
    bool DegitBold() const { return m_degitBold; }

    /// Opens the digit settings dialog (Call_dlg100) for this control, takes the three values back
    /// whatever the result, redraws and returns the dialog's result (1 = confirmed).
    int32_t ShowSetDlg();
    /// True lights every cell (the lamp test); false blanks the value. Shift, ZeroMode and FillZero
    /// are kept for the next value.
    void ResetDegit(bool nMode);

    // Stored instance settings: names as in defaultProperties(), matched without regard to case.
    /// Every setting with its default.
    static QVariantMap defaultProperties();
    /// Takes the settings as they are, without the setters' checks, without resizing and without
    /// drawing. A setting that does not convert to its type leaves the field as it was.
    void ReadProperties(const QVariantMap& settings);
    /// The settings that differ from their defaults.
    QVariantMap WriteProperties() const;

    // What the surface shows, for hosts and tests.
    /// False until the first drawing write; until then the control is an empty surface in BackColor.
    bool isDrawn() const { return m_drawn; }
    /// The characters the cells show since the last redraw, already cut to Keta.
    QString shownText() const { return m_shownText; }
    /// The drawn surface as it paints (null before the first drawing write).
    QImage image() const;
    /// Cell k (0 = leftmost) in pixels, at ×1.
    QRect cellRect(int k) const;

    /// The whole-number scale the control is shown at (1 … ViewScale::kMax): its size is the ×1 size
    /// times the scale and the digits are rendered anew at that size. Cell geometry stays in ×1
    /// pixels.
    int viewScale() const { return m_viewScale; }
    void setViewScale(int scale);

    QSize sizeHint() const override;

Q_SIGNALS:
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DrawDegit();
    void resizeToCells();
    void paintDrawn(QPainter& p, qreal dpr) const;

    int32_t m_baseForeColor = kDefaultBaseForeColor;
    int32_t m_degitForeColor = kDefaultDegitForeColor;
    int32_t m_backColor = kDefaultBackColor;
    int16_t m_fillZero = 0;
    int16_t m_zeroMode = 0;
    int16_t m_shift = 0;
    int16_t m_keta = kDefaultKeta;
    int16_t m_degitSize = 0;
    int16_t m_degitStyle = 0;
    QVariant m_value = QVariant(int16_t(0));
    bool m_userSet = true;
    int32_t m_charExtra = 0;
    bool m_degitBold = true;

    bool m_drawn = false;
    int m_viewScale = 1;
    QString m_shownText;

    /// The settings of the last drawing write: what the surface shows until the next one.
    struct Look
    {
        int32_t back = kDefaultBackColor;
        int32_t base = kDefaultBaseForeColor;
        int32_t fore = kDefaultDegitForeColor;
        int16_t style = 0;
        int16_t size = 0;
        bool bold = true;
    };
    Look m_drawnLook;
    mutable std::shared_ptr<DegitGlyphs::Set> m_glyphs; ///< the glyphs of the look at the current scale
};
