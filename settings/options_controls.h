// SPDX-License-Identifier: MIT
// The control kinds of the options dialog, with the value properties the rest of the system reads
// and writes: a check box's 0/1, an option button's selection, a list's index, a colour button's
// back colour. Setting a value in code changes it exactly as a user would, so a handler connected
// to the change runs once per change either way.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QList>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>

namespace OptionControls {

/// A check box whose caption wraps inside its box. Value 0 unticked, 1 ticked, 2 greyed.
class CheckBox : public QCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckBox)

public:
    explicit CheckBox(QWidget* parent = nullptr);
    ~CheckBox() override;

    int16_t Value() const;
    /// 0, 1 or 2; any other value is an invalid property value (RuntimeError 380) and changes nothing.
    void setValue(int16_t value);

    /// Lists that lie over runs of spaces in the caption. The caption is then drawn on one line,
    /// each piece after a run starting no further left than the right edge of its list, so the
    /// sentence reads around the lists whatever the widths of the face's spaces.
    void setCaptionAnchors(QList<const QWidget*> anchors);
    /// The left edges, in the box's coordinates, at which the caption's pieces are drawn.
    QList<int> captionPieceOffsets() const;

    /// Makes the caption's point size smaller, as far as needed, until the wrapped caption fits its
    /// box at this face's metrics.
    void fitCaption();
    /// Where the caption is drawn: right of the indicator, the full height of the box.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;

private:
    QList<const QWidget*> m_anchors;
};

/// An option button whose caption wraps inside its box. Selecting one clears the others of its
/// group; clearing one changes no other, so a group can end with none selected.
class OptionButton : public QRadioButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptionButton)

public:
    explicit OptionButton(QWidget* parent = nullptr);
    ~OptionButton() override;

    bool Value() const { return isChecked(); }
    void setValue(bool selected);

    /// As CheckBox::fitCaption and CheckBox::captionRect.
    void fitCaption();
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

/// An option button drawn as a push button that stays down while selected; the caption wraps and
/// is centred.
class PushOption : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PushOption)

public:
    explicit PushOption(QWidget* parent = nullptr);
    ~PushOption() override;

    bool Value() const { return isChecked(); }
    void setValue(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A drop-down list that allows only its own items. ListIndex −1 means nothing selected.
class DropDownList : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropDownList)

public:
    explicit DropDownList(QWidget* parent = nullptr);
    ~DropDownList() override;

    int16_t ListIndex() const { return static_cast<int16_t>(currentIndex()); }
    /// −1 … count − 1; any other index is an invalid property value (RuntimeError 380) and changes
    /// nothing.
    void setListIndex(int index);
};

/// A button without caption drawn flat in its back colour, which is the option's value.
class ColorButton : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorButton)

public:
    explicit ColorButton(QWidget* parent = nullptr);
    ~ColorButton() override;

    /// 0x00BBGGRR.
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t m_backColor = 0;
};

/// Makes the widget's font smaller, one pixel at a time down to 9 pixels, until `text` wrapped in
/// `rect` with `flags` fits the rect's height.
void shrinkFontToFit(QWidget* widget, const QRect& rect, int flags, const QString& text);

/// A control's own enabled state, whatever its containers' (QWidget::isEnabled() is false inside a
/// disabled frame).
bool ownEnabled(const QWidget* widget);

} // namespace OptionControls
