// SPDX-License-Identifier: MIT
// The 停留所 page: the stops in order with their ticket numbers, insert, delete and move, and the
// selected stop's name live on the real stop-name display, as typed.
#pragma once

#include <QWidget>

class ChimeiCtl_DX;
class QComboBox;
class QLabel;
class QTableView;
class RouteDocument;
class StopsModel;

class StopsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopsPage)

public:
    explicit StopsPage(RouteDocument& doc, QWidget* parent = nullptr);

    QTableView& table() { return *m_table; }
    ChimeiCtl_DX& chimei() { return *m_chimei; }
    /// What the preview shows while a name is typed (before it is entered).
    void previewName(const QString& name);

    void insertStop();
    void removeStops();
    void moveUp();
    void moveDown();

private:
    int currentRow() const;
    void showCurrent();
    void select(int row);

    RouteDocument& m_doc;
    StopsModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    ChimeiCtl_DX* m_chimei = nullptr;
    QComboBox* m_leadIn = nullptr;
    QLabel* m_problem = nullptr;
    QString m_previewed;
    int m_previewedRow = -1;
};
