// SPDX-License-Identifier: MIT
// Keeps the two windows where the driver can reach them: at start a place that no screen shows any
// more is brought back, and when the display grows or fills its screen over the operator panel the
// panel steps beside it (or stays above it where there is no room), back to its own place at ×1.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class Form1;
class QWidget;

class PanelReach final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelReach)

public:
    PanelReach(Form1& form, QWidget& panel);
    ~PanelReach() override;

    /// What window managers usually add around a window (borders and a title bar): the panel's
    /// frame is taken as that much larger than its client area until it is shown and framed.
    static constexpr QSize kFrameAllowance{2 * 8, 32 + 8};

    /// The places of a first start: the display at the primary screen's top-left, the panel at
    /// its bottom-right.
    void placeByDefault();
    /// Before the windows are first shown, after the settings file was read.
    void placeAtStart();
    /// After every change of the display's scale or full screen.
    void viewChanged();
    /// The panel's own place (its frame's top-left): where the user left it, also while it stands
    /// aside for a large display. This is what the settings file keeps.
    QPoint panelPlace() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The display's outer rectangle on the screen as it is now.
    QRect displayFrame() const;
    QRect panelFrame() const;
    void movePanel(const QPoint& to);

    Form1& m_form;
    QWidget& m_panel;
    /// Set while the panel stands aside: the place it goes back to.
    std::optional<QPoint> m_home;
    /// Where this class last put the panel; a move to anywhere else is the user's.
    std::optional<QPoint> m_placedAt;
    bool m_started = false;
};
