// SPDX-License-Identifier: MIT
// The options dialog's classic grey look over the application's style: disabled captions etched
// (dark grey with a white shadow one pixel down and right), so they read as greyed yet stay legible
// on the grey pages, and frames drawn as an etched line with nothing filled inside, so every page
// shows the dialog's own grey.
#pragma once

#include <QColor>
#include <QProxyStyle>

class QWidget;

class ClassicDialogStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClassicDialogStyle)

public:
    /// The text colour of a disabled caption, and its shadow.
    static constexpr QRgb kDisabledText = 0x808080;
    static constexpr QRgb kDisabledShadow = 0xFFFFFF;

    ClassicDialogStyle();
    ~ClassicDialogStyle() override;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    /// The one instance, owned by the application.
    static ClassicDialogStyle* instance();
    /// Gives `dialog` and every widget inside it this style and the palette it goes with.
    static void apply(QWidget& dialog);
};
