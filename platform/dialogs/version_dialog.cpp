// SPDX-License-Identifier: MIT
// Call_dlg110 and its dialog.
#include "platform/dialogs/version_dialog.h"

#include "platform/dialogs/dialog_entries.h"
#include "platform/gui/fonts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Shows a text in a modal box that fits itself to it, with a single OK button; Call_dlg110 keeps
// the box on the stack and blocks until it closes.
VersionDialog::VersionDialog(QWidget* owner, const QString& text) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("バージョン情報"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Line breaks at the end would show as blank lines above the button.
    while (shown.endsWith(u'\n'))
        shown.chop(1);
    m_text = new QLabel(shown, this);
    // Without this the label guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Fonts::font(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 14);
    layout->setSpacing(16);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString VersionDialog::shownText() const
{
    return m_text->text();
}

int32_t Call_dlg110(QWidget* owner, int32_t /*kind*/, const QString& text)
{
    VersionDialog dialog(owner, text);
    // 1 for OK, 0 when the box is closed another way.
    return dialog.exec();
}
