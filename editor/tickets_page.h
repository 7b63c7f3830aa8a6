// SPDX-License-Identifier: MIT
// The 整理券番号 page: the ticket number of each stop, one a stop or grouped by fare boundary.
#pragma once

#include <QWidget>

class QLabel;
class QTableView;
class RouteDocument;

class TicketsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TicketsPage)

public:
    explicit TicketsPage(RouteDocument& doc, QWidget* parent = nullptr);

    void numberEachStop();
    void groupByFare();

Q_SIGNALS:
    void notice(const QString& text);

private:
    void updateNote();

    RouteDocument& m_doc;
    QTableView* m_table = nullptr;
    QLabel* m_note = nullptr;
};
