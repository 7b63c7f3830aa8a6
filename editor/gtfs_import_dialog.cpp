// SPDX-License-Identifier: MIT
#include "editor/gtfs_import_dialog.h"

#include "platform/dialogs/dialog_entries.h"
#include "platform/dialogs/message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>

// Lets the user pick a GTFS-JP feed, see its patterns and convert one. Both choose buttons lead to
// loadFeed(), which reads on a worker thread while a local event loop runs, then fills the table
// from m_feed. Table row r is pattern r of the feed, so importChosen() passes the current row
// straight to GtfsImport::convert(). Success stores m_route and accepts the dialog; a failed
// conversion leaves it open for another choice.
GtfsImportDialog::GtfsImportDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("GTFS-JPから取り込み"));
    resize(820, 460);
    m_source = new QLabel(QStringLiteral("GTFS-JP の .zip かフォルダーを選んでください。"), this);
    m_source->setWordWrap(true);
    auto* zip = new QPushButton(QStringLiteral(".zip を選ぶ…"), this);
    auto* folder = new QPushButton(QStringLiteral("フォルダーを選ぶ…"), this);
    connect(zip, &QPushButton::clicked, this, &GtfsImportDialog::chooseZip);
    connect(folder, &QPushButton::clicked, this, &GtfsImportDialog::chooseFolder);
    auto* choose = new QHBoxLayout;
    choose->addWidget(zip);
    choose->addWidget(folder);
    choose->addStretch(1);

    m_table = new QTableWidget(0, 8, this);
    m_table->setObjectName(QStringLiteral("gtfsPatterns"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("route_id"), QStringLiteral("方向"), QStringLiteral("停留所"),
                                        QStringLiteral("便数"), QStringLiteral("整理券"), QStringLiteral("始発"),
                                        QStringLiteral("終点"), QStringLiteral("路線名")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(7, QHeaderView::Stretch);
    connect(m_table, &QTableWidget::cellActivated, this, &GtfsImportDialog::importChosen);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("取り込む"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &GtfsImportDialog::importChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choose);
    layout->addWidget(m_source);
    layout->addWidget(m_table, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("取り込んだ系統は未保存で開きます。保存するときに系統番号とフォルダーを決めます。"), this));
    layout->addWidget(buttons);
}

void GtfsImportDialog::chooseZip()
{
    // Every %1 becomes a NUL: one after the label, one after the pattern and one more to close the
    // filter list.
    const QString path = Kx3FileDlg(this, 0, QStringLiteral("GTFS-JP (*.zip)%1*.zip%1%1").arg(QChar(0)), QString(),
                                    QStringLiteral("GTFS-JP の .zip"));
    // An empty path loads nothing, so a feed already listed stays.
    if (!path.isEmpty())
        loadFeed(path);
}

void GtfsImportDialog::chooseFolder()
{
    const QString path = Kx3FolderDlg(this, QStringLiteral("GTFS-JP の .txt ファイルがあるフォルダー"));
    if (!path.isEmpty())
        loadFeed(path);
}

bool GtfsImportDialog::loadFeed(const QString& path)
{
    // The old feed and its rows go first, so a failed or stopped load leaves the dialog empty and
    // importChosen() has nothing to convert.
    m_feed.reset();
    m_table->setRowCount(0);
    // These locals are shared with the worker by reference, so the function must not return before
    // the thread has finished.
    std::atomic<int> stage{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // result and error have no lock: the worker writes them before it sets done, and this thread
    // reads them only after wait().
    std::optional<GtfsImport::Feed> result;
    QString error;
    // The feed is read off the GUI thread, so the window stays painted and the progress moves.
    QThread* worker = QThread::create([&] {
        // An exception must not leave a thread's function, so a GtfsError or a lack of memory
        // becomes text here and result stays empty.
        try {
            result = GtfsImport::load(path, &stage, &cancel);
        } catch (const GtfsError& e) {
            error = e.message();
        } catch (const std::bad_alloc&) {
            error = QStringLiteral("メモリーが足りません。");
        }
        // Set last, so that the timer sees it only once result or error is in place.
        done = true;
    });
    QProgressDialog progress(QStringLiteral("GTFS-JP を読み込んでいます…"), QStringLiteral("中止"), 0,
                             GtfsImport::kStages, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setValue(0);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(30);
    // Runs on the GUI thread every 30 ms and is the link to the worker. A cancel is only passed
    // on; the loop keeps running until the worker reaches its next check, throws and sets done.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled())
            cancel = true;
        if (done) {
            loop.quit();
            return;
        }
        // Held at 3 of 4, because a QProgressDialog resets itself when it reaches its maximum.
        progress.setValue(std::min(stage.load(), GtfsImport::kStages - 1));
    });
    worker->start();
    poll.start();
    loop.exec();
    // done is set just before the thread's function ends, so the thread may still be running here,
    // and a running QThread must not be deleted.
    worker->wait();
    delete worker;
    progress.reset();

    // A user's stop arrives here as well, since load() reports it as a GtfsError. A stop that
    // comes after the last check has no effect and the feed is listed.
    if (!result) {
        m_source->setText(QDir::toNativeSeparators(path) + QStringLiteral(": 読み込めません。") + error);
        return false;
    }
    m_feed = std::move(result);
    m_source->setText(
        QStringLiteral("%1: 系統パターン %2").arg(QDir::toNativeSeparators(path)).arg(m_feed->rows.size()) +
        (m_feed->warnings.isEmpty() ? QString() : QStringLiteral("（注意 %1 件）").arg(m_feed->warnings.size())));
    m_table->setRowCount(static_cast<int>(m_feed->rows.size()));
    for (int r = 0; r < m_feed->rows.size(); ++r) {
        const GtfsImport::PatternRow& row = m_feed->rows[r];
        // The order must match the header labels set in the constructor. A pattern that does not
        // convert has -1 tickets and shows a cross, with the reason in the tooltip of each of its
        // cells.
        const QStringList cells{row.routeId,
                                row.direction,
                                QString::number(row.stops),
                                QString::number(row.trips),
                                row.tickets >= 0 ? QString::number(row.tickets) : QStringLiteral("×"),
                                row.first,
                                row.last,
                                row.name};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (!row.error.isEmpty())
                item->setToolTip(QStringLiteral("取り込めません: ") + row.error);
            // Columns 2 to 4 hold the counts of stops, trips and tickets.
            if (c >= 2 && c <= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    // Adds 12 pixels to the fitted widths; column 7 is left out because it stretches over the
    // remaining space.
    for (int c = 0; c < 7; ++c)
        m_table->setColumnWidth(c, m_table->columnWidth(c) + 12);
    m_table->horizontalHeader()->setSectionResizeMode(7, QHeaderView::Stretch);
    if (!m_feed->rows.isEmpty())
        m_table->selectRow(0);
    return true;
}

void GtfsImportDialog::selectPattern(int index)
{
    m_table->selectRow(index);
}

void GtfsImportDialog::importChosen()
{
    if (!m_feed)
        return;
    // This is -1 when no row is current; convert() refuses it, and the user gets the message
    // below.
    const int row = m_table->currentRow();
    try {
        // A throw happens before the assignment, so m_route keeps its former value when the
        // conversion fails.
        m_route = GtfsImport::convert(*m_feed, row);
    } catch (const GtfsError& e) {
        MsgBox::show({this,
                      QStringLiteral("この系統パターンは取り込めません。\n") + e.message(),
                      {},
                      MsgBox::Icon::Warning,
                      MsgBox::Buttons::Ok});
        return;
    }
    accept();
}
