// SPDX-License-Identifier: MIT
// Form1, the fare display unit itself: a borderless window with the panel picture behind the
// stop-name display and the 3 × 6 fare cells with their ticket-number labels.
#pragma once

#include "core/panel_artwork.h"

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class ChimeiCtl_DX;
class QLabel;
class QMenu;
class QScreen;
class Q_Degit;

/// A picture holder outside the visible area: imgRes(i) keeps the built-in picture of backlight
/// state i.
class PictureHolder
{
public:
    const PanelPicture& picture() const { return m_picture; }
    void setPicture(const PanelPicture& picture) { m_picture = picture; }

private:
    PanelPicture m_picture;
};

/// The window's place in the settings file, in twips.
struct FormInfoRecord
{
    int32_t FormLeft = 0;
    int32_t FormTop = 0;
};

class Form1 : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form1)

public:
    /// The window's grey, which shows where the background picture does not reach.
    static constexpr int32_t kWindowGrey = 0xC0C0C0;

    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    /// The operator panel, which the digit settings dialog disables while it is open.
    void setOperatorPanel(QWidget& panel) { m_operatorPanel = &panel; }

    // The controls, by their given names and indexes.
    ChimeiCtl_DX& ChimeiCtl() { return *m_chimei; }
    Q_Degit& Degit(int index) { return *m_degit.at(index); }
    QLabel& lblSeiriNum(int index) { return *m_seiriNum.at(index); }
    Q_Degit& TimeDegit(int index) { return *m_timeDegit.at(index); }
    QTimer& Timer1() { return m_timer1; }
    PictureHolder& imgRes(int index) { return m_imgRes.at(index); }

    /// The background picture, drawn at its own size from the top-left corner, at the view's scale.
    const PanelPicture& picture() const { return m_picture; }
    void setPicture(const PanelPicture& picture);

    /// Double-click on a fare digit: its settings dialog, then shift, zero fill and zero mode for
    /// all eighteen.
    void Degit_DblClick(int index);
    /// One clock tick: hours and minutes into the two clock digits.
    void Timer1_Timer();
    /// Gives the window its rectangular shape, the size of the client area.
    void SetWindowRgn();
    /// Called once by the close sequence. The shape belongs to the window and goes with it, so
    /// nothing is released here.
    void DeleteRgn();
    /// The window's left and top edges into the settings record, and back.
    void GetFormInfo(FormInfoRecord& record) const;
    void SetFormInfo(const FormInfoRecord& record);

    /// The owner for a message box about the display: the window itself, or, while it is disabled
    /// (the options dialog is open), the dialog in front; a box owned by a disabled window could
    /// not be answered.
    QWidget* messageOwner();

    /// The clock the tick reads; the system clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The view: the display drawn at a whole-number scale, windowed or filling its screen. The
    // controls keep their ×1 places; the window puts them at the scale.
    static constexpr int kMaxWindowScale = 4;
    /// The scale chosen for the window, 1 … 4.
    int windowScale() const { return m_windowScale; }
    void setWindowScale(int scale);
    /// The scale drawn at now: the window's, or in full screen the largest that fits the screen.
    int viewScale() const { return m_viewScale; }
    /// Full screen on the screen the display stands on, the display centred on black. Leaving it
    /// puts the window back where it was.
    bool isFullScreenView() const { return m_fullScreen; }
    void setFullScreenView(bool on);
    /// Where the ×1 display's top-left corner is drawn in the window (not 0, 0 only in full screen).
    QPoint viewOrigin() const { return m_viewOrigin; }
    /// The largest whole scale at which the display fits in `area` (at least 1, at most the
    /// controls' largest).
    static int fittingScale(const QSize& area);
    /// The screen the display stands on: the one that shows most of it, else the primary one.
    QScreen* displayScreen() const;
    /// The largest window scale (1 … kMaxWindowScale) whose window fits in the available area of
    /// the screen the display stands on; the menu offers no larger one.
    int largestWindowScale() const;
    /// Maps a point of the window to the ×1 display, and back.
    QPoint toLogical(const QPoint& windowPoint) const;
    QPoint toWindow(const QPoint& logicalPoint) const;
    /// The display's right-click menu: 表示倍率 ×1 … ×4 and 全画面表示.
    void fillViewMenu(QMenu& menu);
    /// Called after every change of scale or full screen.
    void setViewChanged(std::function<void()> handler) { m_viewChanged = std::move(handler); }

protected:
    /// The display has no close box: a close request from the window system (Alt+F4) is refused,
    /// so the panel's close request stays the only way out.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    /// Places every control at the current scale and origin and shapes the window again.
    void applyView();
    /// Moves the window inside the available area of its screen where it has grown past it.
    void keepOnScreen();
    QRect scaled(const QRect& logical) const;
    void applyMask();

    ChimeiCtl_DX* m_chimei = nullptr;
    std::array<Q_Degit*, 19> m_degit{};
    std::array<QLabel*, 19> m_seiriNum{};
    std::array<Q_Degit*, 2> m_timeDegit{};
    QTimer m_timer1;
    std::array<PictureHolder, 3> m_imgRes;
    PanelPicture m_picture;

    QWidget* m_operatorPanel = nullptr;
    std::function<QDateTime()> m_clock;

    int m_windowScale = 1;
    int m_viewScale = 1;
    bool m_fullScreen = false;
    QPoint m_viewOrigin;
    QPoint m_windowedPos;
    bool m_shaped = false;
    std::function<void()> m_viewChanged;

    // The manual move where the window system cannot move the window itself.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
