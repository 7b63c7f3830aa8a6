// SPDX-License-Identifier: MIT
#include "settings/options_style.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

// Paints disabled captions and group box frames in fixed classic colours and hands other drawing
// to the application's style through QProxyStyle. apply() is the entry point: it adjusts the
// dialog's palette, then sets one shared instance on the dialog and on the widgets found inside
// it. Qt then calls styleHint, drawItemText and drawPrimitive while it paints. The widgets have to
// exist before apply() runs, since it walks the children only once.
ClassicDialogStyle::ClassicDialogStyle() = default;

ClassicDialogStyle::~ClassicDialogStyle() = default;

int ClassicDialogStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const
{
    // The two hints go together: etching gives the shadowed caption, and dithering on top of it
    // would break up the letters.
    switch (hint) {
    case SH_EtchDisabledText:
        return 1;
    case SH_DitherDisabledText:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void ClassicDialogStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                                      bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    // Enabled text keeps the base style's look. The disabled branch below uses the two fixed
    // colours, so pal and textRole have no effect there.
    if (enabled || text.isEmpty()) {
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
        return;
    }
    // The shadow first, one pixel down and right, then the grey text over it.
    painter->save();
    painter->setPen(QColor(kDisabledShadow));
    painter->drawText(rect.translated(1, 1), flags, text);
    painter->setPen(QColor(kDisabledText));
    painter->drawText(rect, flags, text);
    painter->restore();
}

void ClassicDialogStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The etched line: dark grey, and white one pixel down and right of it.
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    painter->save();
    // drawRect fills with the painter's current brush, so without this the box would cover the
    // page's grey.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QColor(kDisabledShadow));
    painter->drawRect(r.translated(1, 1));
    painter->setPen(QColor(kDisabledText));
    painter->drawRect(r);
    painter->restore();
}

ClassicDialogStyle* ClassicDialogStyle::instance()
{
    // QWidget::setStyle does not take ownership, so the application is made the parent. The
    // QPointer turns null when the application deletes the style, and a later call then builds a
    // fresh one instead of returning a dangling pointer.
    static QPointer<ClassicDialogStyle> style;
    if (!style) {
        style = new ClassicDialogStyle();
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void ClassicDialogStyle::apply(QWidget& dialog)
{
    QPalette pal = dialog.palette();
    // Only the Disabled group changes, so enabled and inactive widgets keep their text colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(kDisabledText));
    pal.setColor(QPalette::Disabled, QPalette::Light, QColor(kDisabledShadow));
    dialog.setPalette(pal);

    ClassicDialogStyle* style = instance();
    dialog.setStyle(style);
    // A widget's style does not pass to its children by itself.
    for (QWidget* child : dialog.findChildren<QWidget*>())
        child->setStyle(style);
}
