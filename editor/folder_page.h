// SPDX-License-Identifier: MIT
// A folder's routes: pick one to open it.
#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

class FolderPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderPage)

public:
    explicit FolderPage(QWidget* parent = nullptr);
    void showFolder(const QString& folder);
    QString folder() const { return m_folder; }

Q_SIGNALS:
    void routeChosen(const QString& path);
    void back();

private:
    QString m_folder;
    QLabel* m_title = nullptr;
    QTableWidget* m_table = nullptr;
};
