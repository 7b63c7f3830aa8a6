// SPDX-License-Identifier: MIT
#include "editor/start_page.h"

#include "editor/editor_settings.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Offers four ways to start above a list of the folders used last. The page opens nothing itself:
// a button click is passed on as one of its signals, and activating a list entry emits
// folderChosen with the folder stored in that entry. The list is a snapshot taken by refresh(),
// which the constructor calls once; it has to be called again for later changes in EditorSettings
// to show.
StartPage::StartPage(QWidget* parent) : QWidget(parent)
{
    auto* title = new QLabel(QStringLiteral("運賃データエディタ"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    auto* intro =
        new QLabel(QStringLiteral("系統の運賃・停留所・放送・よみを作って直し、そのまま運賃表示器で試せます。"), this);
    intro->setWordWrap(true);

    auto* buttons = new QGridLayout;
    const struct
    {
        QString text;
        QString tip;
        void (StartPage::*signal)();
    } actions[] = {
        {QStringLiteral("新規作成"), QStringLiteral("空の系統から作ります (Ctrl+N)"), &StartPage::newRoute},
        {QStringLiteral("開く…"), QStringLiteral("運賃データ（N.hy3）を開きます (Ctrl+O)"), &StartPage::openFile},
        {QStringLiteral("フォルダーを開く…"), QStringLiteral("フォルダーの系統を一覧します"), &StartPage::openFolder},
        {QStringLiteral("GTFS-JPから取り込み…"), QStringLiteral("GTFS-JP の .zip かフォルダーから系統を作ります"),
         &StartPage::importGtfs},
    };
    int i = 0;
    for (const auto& a : actions) {
        auto* b = new QPushButton(a.text, this);
        b->setToolTip(a.tip);
        b->setMinimumHeight(40);
        // The target is itself a signal, so the click is relayed without a slot in between.
        connect(b, &QPushButton::clicked, this, a.signal);
        // Fills two columns row by row: entry 2 goes to row 1, column 0, and entry 3 to row 1,
        // column 1.
        buttons->addWidget(b, i / 2, i % 2);
        ++i;
    }

    m_recent = new QListWidget(this);
    m_recent->setObjectName(QStringLiteral("recentFolders"));
    connect(m_recent, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Q_EMIT folderChosen(item->data(Qt::UserRole).toString()); });

    auto* column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(intro);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->addSpacing(12);
    column->addWidget(new QLabel(QStringLiteral("最近使ったフォルダー（ダブルクリックで開く）"), this));
    column->addWidget(m_recent, 1);

    auto* outer = new QGridLayout(this);
    // The empty columns 0 and 2 share the spare width, which keeps the content centred.
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);
    outer->setColumnMinimumWidth(1, 520);
    outer->addLayout(column, 0, 1);
    refresh();
}

void StartPage::refresh()
{
    m_recent->clear();
    for (const QString& folder : EditorSettings::recentFolders()) {
        auto* item = new QListWidgetItem(QDir::toNativeSeparators(folder), m_recent);
        // The entry shows the native form but keeps the path as the settings gave it, and that is
        // what folderChosen sends.
        item->setData(Qt::UserRole, folder);
    }
    if (m_recent->count() == 0) {
        auto* item = new QListWidgetItem(QStringLiteral("（まだありません）"), m_recent);
        // Without flags the placeholder cannot be selected or activated, so it never reaches
        // folderChosen.
        item->setFlags(Qt::NoItemFlags);
    }
}
