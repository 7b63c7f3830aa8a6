// SPDX-License-Identifier: MIT
// The page the editor opens on: the folders used last and the ways to start.
#pragma once

#include <QWidget>

class QListWidget;

class StartPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartPage)

public:
    explicit StartPage(QWidget* parent = nullptr);
    void refresh();

Q_SIGNALS:
    void newRoute();
    void openFile();
    void openFolder();
    void importGtfs();
    void folderChosen(const QString& folder);

private:
    QListWidget* m_recent = nullptr;
};
