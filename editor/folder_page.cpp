// SPDX-License-Identifier: MIT
#include "editor/folder_page.h"

#include "editor/folder_routes.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Shows a folder's routes in a table and signals which one the user picks. showFolder() fills the
// table from FolderRoutes::list() and keeps each route's path in the item of column 0; the open
// button and an activated cell both read that path back and emit routeChosen. The page opens no
// route itself, and its back button only emits back().
FolderPage::FolderPage(QWidget* parent) : QWidget(parent)
{
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("folderRoutes"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("系統"), QStringLiteral("停留所数"), QStringLiteral("始発"), QStringLiteral("終点")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    auto* open = new QPushButton(QStringLiteral("開く"), this);
    auto* back = new QPushButton(QStringLiteral("戻る"), this);
    auto chosen = [this] {
        // currentRow() is -1 when no cell is current, as with an empty folder, and then nothing is
        // emitted.
        const int row = m_table->currentRow();
        if (row >= 0 && m_table->item(row, 0))
            Q_EMIT routeChosen(m_table->item(row, 0)->data(Qt::UserRole).toString());
    };
    connect(open, &QPushButton::clicked, this, chosen);
    connect(m_table, &QTableWidget::cellActivated, this, chosen);
    connect(back, &QPushButton::clicked, this, &FolderPage::back);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch(1);
    buttons->addWidget(open);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
}

void FolderPage::showFolder(const QString& folder)
{
    m_folder = folder;
    const QList<FolderRoute> routes = FolderRoutes::list(folder);
    m_title->setText(
        routes.isEmpty()
            ? QStringLiteral("%1 に運賃データ（N.hy3）はありません。").arg(QDir::toNativeSeparators(folder))
            : QStringLiteral("%1 の系統（ダブルクリックで開く）").arg(QDir::toNativeSeparators(folder)));
    // Rows left from an earlier folder are cut off or reused; setItem() deletes the item it
    // replaces.
    m_table->setRowCount(static_cast<int>(routes.size()));
    for (int r = 0; r < routes.size(); ++r) {
        const FolderRoute& route = routes[r];
        auto* number = new QTableWidgetItem(QString::number(route.number));
        // The path travels with the row, so the choice does not depend on a separate list staying
        // in step with the table.
        number->setData(Qt::UserRole, route.path);
        m_table->setItem(r, 0, number);
        m_table->setItem(r, 1, new QTableWidgetItem(route.stops >= 0 ? QString::number(route.stops) : QString()));
        // An unreadable file keeps its row: the stop count is blank for -1 and the reason stands
        // where the first stop would be.
        m_table->setItem(r, 2, new QTableWidgetItem(route.error.isEmpty() ? route.first : route.error));
        m_table->setItem(r, 3, new QTableWidgetItem(route.last));
    }
    if (!routes.isEmpty())
        m_table->selectRow(0);
}
