// SPDX-License-Identifier: MIT
// The support library's version box: the text it is given, in a small modal dialog with "OK".
#pragma once

#include <QDialog>

class QLabel;
class QString;

class VersionDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VersionDialog)

public:
    VersionDialog(QWidget* owner, const QString& text);

    /// The text as shown, its CR LF line ends as plain line breaks.
    QString shownText() const;

private:
    QLabel* m_text = nullptr;
};
