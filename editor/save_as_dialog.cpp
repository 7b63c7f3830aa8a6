// SPDX-License-Identifier: MIT
#include "editor/save_as_dialog.h"

#include "platform/dialogs/dialog_entries.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

// Lets the user choose a route number and two folders, and hands the choice back as a RoutePlace.
// The constructor fills the fields from the given place and wires the buttons; place() reads the
// widgets at the moment it is called, so nothing is stored besides what the fields show. Paths
// appear with native separators and are returned with forward slashes.
SaveAsDialog::SaveAsDialog(const RoutePlace& initial, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("名前を付けて保存"));
    auto* form = new QFormLayout(this);
    m_number = new QSpinBox(this);
    // The range has to come before the value: a spin box stops at 99 by default, so 1234 would be
    // cut to 99.
    m_number->setRange(1, 99999);
    m_number->setValue(initial.number > 0 ? initial.number : 1);
    m_number->setMaximumWidth(140);
    form->addRow(QStringLiteral("系統番号:"), m_number);
    auto folderRow = [this, form](const QString& label, const QString& value, QLineEdit*& edit) {
        edit = new QLineEdit(QDir::toNativeSeparators(value), this);
        edit->setMinimumWidth(360);
        auto* browse = new QPushButton(QStringLiteral("参照…"), this);
        // The click handler runs long after this call, so it captures a copy of the pointer and
        // not the reference parameter.
        QLineEdit* target = edit;
        connect(browse, &QPushButton::clicked, this, [this, target, label] {
            const QString folder = Kx3FolderDlg(this, label);
            if (!folder.isEmpty())
                target->setText(QDir::toNativeSeparators(folder));
        });
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        form->addRow(label, row);
    };
    folderRow(QStringLiteral("運賃データのフォルダー:"), initial.fareFolder, m_fareFolder);
    folderRow(QStringLiteral("放送データのフォルダー:"),
              initial.tapeFolder.isEmpty() ? initial.fareFolder : initial.tapeFolder, m_tapeFolder);
    // Until the announcement folder is set apart, it follows the fare folder.
    connect(m_fareFolder, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typing in the announcement field sets isModified, while setText clears it, so the
        // copying below does not itself end the following.
        if (m_tapeFolder->isModified())
            return;
        m_tapeFolder->setText(text);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // With a blank fare folder Save does nothing and the dialog stays open.
        if (!m_fareFolder->text().trimmed().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

RoutePlace SaveAsDialog::place() const
{
    RoutePlace p;
    p.number = m_number->value();
    p.fareFolder = QDir::fromNativeSeparators(m_fareFolder->text().trimmed());
    p.tapeFolder = QDir::fromNativeSeparators(m_tapeFolder->text().trimmed());
    // A blank announcement folder means the fare folder: "data/a" and a blank give "data/a" twice.
    if (p.tapeFolder.isEmpty())
        p.tapeFolder = p.fareFolder;
    return p;
}
