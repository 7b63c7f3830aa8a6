// SPDX-License-Identifier: MIT
// The 運賃 page: the fare grid, its fill tools and the selected stop as the display shows it.
#pragma once

#include <QWidget>

class DisplayPreview;
class FareGridModel;
class FareGridView;
class QLabel;
class QSpinBox;
class QTimer;
class RouteDocument;

class FarePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FarePage)

public:
    explicit FarePage(RouteDocument& doc, QWidget* parent = nullptr);

    FareGridView& grid() { return *m_grid; }
    FareGridModel& model() { return *m_model; }
    DisplayPreview& preview() { return *m_preview; }
    /// Shows the current row's stop on the preview now (it otherwise follows a moment later).
    void showCurrentStop();

    void fillFlat();
    void fillDistance();
    void fillFree();

Q_SIGNALS:
    void notice(const QString& text);

private:
    void updateWarnings();

    RouteDocument& m_doc;
    FareGridModel* m_model = nullptr;
    FareGridView* m_grid = nullptr;
    DisplayPreview* m_preview = nullptr;
    QLabel* m_warnings = nullptr;
    QSpinBox* m_columns = nullptr;
    QTimer* m_previewTimer = nullptr;
};
