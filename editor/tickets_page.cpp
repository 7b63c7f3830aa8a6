// SPDX-License-Identifier: MIT
#include "editor/tickets_page.h"

#include "core/fare_boundaries.h"
#include "editor/fare_tools.h"
#include "editor/page_models.h"
#include "editor/route_document.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Shows the stops with their ticket numbers and renumbers them, one number a stop or one for each
// group of stops with the same fares. Both ways run alike: a list of numbers is worked out,
// FareTools::renumbered() applies it to the stops, and setStops() puts the result into the
// document with a label. If renumbering yields nothing, the document stays as it was. The note
// above the table is worked out anew at each stopsReset.
TicketsPage::TicketsPage(RouteDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    m_table = new QTableView(this);
    m_table->setModel(new StopsModel(doc, this));
    m_table->horizontalHeader()->setSectionResizeMode(StopsModel::Name, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(StopsModel::Ticket, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setDefaultSectionSize(24);

    auto* each = new QPushButton(QStringLiteral("停留所ごとに番号を振る"), this);
    auto* group = new QPushButton(QStringLiteral("運賃の境目でまとめる"), this);
    group->setToolTip(QStringLiteral("乗る停留所が違っても、この先どこまで乗っても同じ運賃になる停留所どうしを"
                                     "同じ番号にします。運賃の列も番号に合わせて動きます。"));
    connect(each, &QPushButton::clicked, this, &TicketsPage::numberEachStop);
    connect(group, &QPushButton::clicked, this, &TicketsPage::groupByFare);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(each);
    buttons->addWidget(group);
    buttons->addStretch(1);

    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_note);
    layout->addWidget(m_table, 1);
    connect(&doc, &RouteDocument::stopsReset, this, &TicketsPage::updateNote);
    updateNote();
}

void TicketsPage::updateNote()
{
    const int used = FareTools::ticketsInUse(m_doc.stops());
    QString text = QStringLiteral("使っている整理券番号: %1 種類").arg(used);
    // Exactly kDisplayCells numbers still fit, so the warning starts one above that.
    if (used > FareTools::kDisplayCells)
        text += QStringLiteral("　— 表示器の運賃表示は 18 枠です。19 番以降の運賃は表示されません。"
                               "「運賃の境目でまとめる」で減らせるか試してください。");
    m_note->setText(text);
    // Set in both cases, so the red goes away once the count is back within the limit.
    m_note->setStyleSheet(used > FareTools::kDisplayCells ? QStringLiteral("color: #b00000;") : QString());
}

void TicketsPage::numberEachStop()
{
    const int count = static_cast<int>(m_doc.stops().size());
    // One number a stop needs as many numbers as there are stops, so the stop count itself is held
    // against the limit.
    if (count > FareStop::kFareCount) {
        Q_EMIT notice(QStringLiteral("停留所が %1 あり、整理券番号の上限 150 を超えるため、停留所ごとには振れません。")
                          .arg(count));
        return;
    }
    if (const auto stops = FareTools::renumbered(m_doc.stops(), FareBoundaries::onePerStop(count)))
        m_doc.setStops(*stops, QStringLiteral("整理券番号を停留所ごとに"));
}

void TicketsPage::groupByFare()
{
    // Kept in a variable because the list is needed twice: to renumber the stops and to report the
    // result.
    const QList<int> tickets = FareTools::groupedTickets(m_doc.stops());
    const auto stops = FareTools::renumbered(m_doc.stops(), tickets);
    if (!stops) {
        Q_EMIT notice(QStringLiteral("整理券番号が 150 を超えるため、まとめられませんでした。"));
        return;
    }
    m_doc.setStops(*stops, QStringLiteral("運賃の境目でまとめる"));
    // The highest number stands for how many there are, which holds as long as the grouped numbers
    // run from 1 without gaps.
    Q_EMIT notice(QStringLiteral("整理券番号を %1 種類にまとめました。").arg(FareBoundaries::highestTicket(tickets)));
}
