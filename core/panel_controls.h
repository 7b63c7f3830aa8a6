// SPDX-License-Identifier: MIT
// The control kinds of the operator panel that Qt has no exact match for: buttons painted in their
// own colours with a wrapping caption, frames with a caption on their border, one-digit lists and
// a picture box that keeps its image.
#pragma once

#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include <cstdint>
#include <functional>

/// A command button in the classic raised look, in its own back and text colours (0x00BBGGRR);
/// the caption wraps and is centred. As a latching or option button it stays down while checked.
class PanelButton : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelButton)

public:
    /// The face of a standard button.
    static constexpr int32_t kButtonFace = 0xE0E0E0;

    explicit PanelButton(QWidget* parent = nullptr);
    ~PanelButton() override;

    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t color);
    int32_t ForeColor() const { return m_foreColor; }
    void setForeColor(int32_t color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int32_t m_backColor = kButtonFace;
    int32_t m_foreColor = 0x000000;
};

/// A scroll bar in the classic look: grey arrow buttons and thumb with raised edges on a dithered
/// light groove, so the thumb stands out from its track. Behaviour and geometry are the style's.
class ClassicScrollBar : public QScrollBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClassicScrollBar)

public:
    /// The face of the thumb and the arrow buttons, and the groove's two colours.
    static constexpr QRgb kFace = 0xC0C0C0;
    static constexpr QRgb kGrooveLight = 0xFFFFFF;
    static constexpr QRgb kGrooveDark = 0xC0C0C0;

    explicit ClassicScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ClassicScrollBar() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A frame: its background, an etched border and an optional caption that sits on the top border.
/// A double-click on its own surface (not on a control inside it) calls the handler.
class PanelFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelFrame)

public:
    explicit PanelFrame(QWidget* parent = nullptr);
    ~PanelFrame() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t color);
    int32_t ForeColor() const { return m_foreColor; }
    void setForeColor(int32_t color);
    void setDoubleClickHandler(std::function<void()> handler) { m_onDoubleClick = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    int32_t m_backColor = 0x000000;
    int32_t m_foreColor = 0xFFFFFF;
    std::function<void()> m_onDoubleClick;
};

/// A list box of which one item shows at a time. Clicking selects the item in view; the wheel and
/// the arrow keys move the selection up and down the list, as the one-line list's scroll arrows did.
class DigitList : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DigitList)

public:
    explicit DigitList(QWidget* parent = nullptr);
    ~DigitList() override;

    /// The selected item's text; empty when nothing is selected.
    QString selectedText() const;
    /// Selects row `row` (−1: none) and brings it into view.
    void selectRow(int row);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int delta);
};

/// A picture box with a persistent image: what is drawn on it stays until it is cleared.
class PictureBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureBox)

public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t color);
    /// The persistent image, the size of the box.
    QImage& image() { return m_image; }
    /// Fills the image with the back colour.
    void Cls();
    void Refresh() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int32_t m_backColor = 0xFFFFFF;
    QImage m_image;
};
