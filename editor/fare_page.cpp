// SPDX-License-Identifier: MIT
#include "editor/fare_page.h"

#include "editor/display_preview.h"
#include "editor/fare_grid_model.h"
#include "editor/fare_grid_view.h"
#include "editor/fill_dialog.h"
#include "editor/route_document.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

// Builds the fare page and connects its parts: a grid over a model of the document, fill buttons,
// a column count, a preview of the current stop and a warning line. A fill takes the grid's
// selected rectangle, lets FareTools work out the cells and hands them to the document in one
// setFares call. Changes come back as signals: they restart a short timer that redraws the
// preview, while the warning text is renewed at once. Messages from the grid and rejected entries
// from the model both leave through notice.
FarePage::FarePage(RouteDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    m_model = new FareGridModel(doc, this);
    m_grid = new FareGridView(doc, *m_model, this);
    m_grid->setObjectName(QStringLiteral("fareGrid"));
    m_preview = new DisplayPreview(this);
    // Focus given to the page lands in the grid, so typing reaches the cells without a click.
    setFocusProxy(m_grid);

    auto* tools = new QHBoxLayout;
    auto* flat = new QPushButton(QStringLiteral("均一運賃…"), this);
    auto* distance = new QPushButton(QStringLiteral("距離制運賃…"), this);
    auto* free = new QPushButton(QStringLiteral("無料（-1）"), this);
    flat->setToolTip(QStringLiteral("選んだセルに同じ運賃を入れます"));
    distance->setToolTip(QStringLiteral("初乗り運賃に、停留所または整理券番号ごとの加算額を足して10円単位に丸めます"));
    free->setToolTip(QStringLiteral("選んだセルを無料（表示なし）にします"));
    connect(flat, &QPushButton::clicked, this, &FarePage::fillFlat);
    connect(distance, &QPushButton::clicked, this, &FarePage::fillDistance);
    connect(free, &QPushButton::clicked, this, &FarePage::fillFree);
    tools->addWidget(flat);
    tools->addWidget(distance);
    tools->addWidget(free);
    tools->addSpacing(16);
    tools->addWidget(new QLabel(QStringLiteral("表示する列:"), this));
    m_columns = new QSpinBox(this);
    m_columns->setRange(18, 150);
    m_columns->setValue(18);
    m_columns->setToolTip(QStringLiteral("19 列目から 150 列目は設定で選ぶデータ（チャイム番号など）に使われます"));
    // The box and the model drive each other: a wide paste adds columns in the model, and the box
    // then follows. QSpinBox emits valueChanged only when the value differs, so the echo ends
    // after one round.
    connect(m_columns, &QSpinBox::valueChanged, m_model, &FareGridModel::setShownColumns);
    connect(m_model, &QAbstractItemModel::columnsInserted, this,
            [this] { m_columns->setValue(m_model->shownColumns()); });
    tools->addWidget(m_columns);
    tools->addStretch(1);

    m_warnings = new QLabel(this);
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet(QStringLiteral("color: #8a4b00;"));

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("選んだ停留所の表示"), this));
    side->addWidget(m_preview);
    auto* legend = new QLabel(QStringLiteral("灰色: まだ発行されていない整理券　橙色: 手前より安い運賃（要確認）\n"
                                             "入力: 数字を打つと置き換え、Enter で下へ、Tab で右へ、Delete で消去"),
                              this);
    legend->setWordWrap(true);
    side->addWidget(legend);
    side->addWidget(m_warnings);
    side->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(tools);
    left->addWidget(m_grid, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    connect(m_grid, &FareGridView::notice, this, &FarePage::notice);
    connect(m_model, &FareGridModel::badEntry, this, [this](const QString& text) {
        Q_EMIT notice(QStringLiteral("「%1」は運賃ではありません（整数か -1 で入力してください）。").arg(text));
    });
    // The preview follows the grid a frame later, once for many changes: typing and moving through
    // the grid (a held arrow key) never wait for the name's dots and the digits to be drawn.
    // The timer is the connections' context: while the page's widgets are destroyed, no late
    // change reaches it.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(16);
    connect(m_previewTimer, &QTimer::timeout, this, &FarePage::showCurrentStop);
    // The lambda holds the timer and not the page. Starting a running QTimer begins its interval
    // again, so changes that come less than 16 ms apart end in a single redraw, 16 ms after the
    // last one.
    QTimer* timer = m_previewTimer;
    auto later = [timer] { timer->start(); };
    // This is bound to the selection model the view has now. The view's constructor has already
    // called setModel; another setModel later would bring a new selection model that this
    // connection does not follow.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, timer, later);
    connect(&doc, &RouteDocument::faresChanged, timer, later);
    // A reset can change both the current stop's data and the falling fares, so it schedules the
    // preview and renews the warnings as well.
    connect(&doc, &RouteDocument::stopsReset, this, [this, later] {
        later();
        updateWarnings();
    });
    connect(m_model, &FareGridModel::warningsChanged, this, &FarePage::updateWarnings);
    connect(m_grid->verticalHeader(), &QHeaderView::sectionClicked, timer, later);
    // The signals report changes only, so the first state has to be drawn by hand.
    showCurrentStop();
    updateWarnings();
}

void FarePage::showCurrentStop()
{
    const QModelIndex current = m_grid->currentIndex();
    // The row is checked against the document as it is now, because a timer shot may arrive after
    // stops were removed: with 10 stops, row 9 is the last one shown.
    if (!current.isValid() || current.row() >= m_doc.stops().size()) {
        m_preview->clear();
        return;
    }
    m_preview->showStop(m_doc.stops()[current.row()], current.row());
}

// Zero falling fares give an empty text, which also takes away an earlier warning.
void FarePage::updateWarnings()
{
    const int falling = m_model->fallingCount();
    m_warnings->setText(falling == 0 ? QString()
                                     : QStringLiteral("手前の停留所より安くなる運賃が %1 か所あります（橙色）。"
                                                      "入力の誤りでないか確かめてください。")
                                           .arg(falling));
}

// The rectangle is read before the dialog opens, so the fill goes to the cells that were selected
// when the button was pressed. Shaded cells inside it are skipped, as flatFill defaults to issued
// tickets only; cancelling writes nothing.
void FarePage::fillFlat()
{
    const QRect area = m_grid->selectedArea();
    if (!area.isValid())
        return;
    FillDialog dialog(FillDialog::Flat, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_doc.setFares(FareTools::flatFill(m_doc.stops(), area, dialog.base()), QStringLiteral("均一運賃"));
}

// Works like fillFlat, except that each cell's fare depends on its distance from where the ticket
// was issued. With a base of 200 and a step of 30, the third stop of a ride gets 200 + 30 × 2 =
// 260.
void FarePage::fillDistance()
{
    const QRect area = m_grid->selectedArea();
    if (!area.isValid())
        return;
    FillDialog dialog(FillDialog::Distance, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_doc.setFares(FareTools::distanceFill(m_doc.stops(), area, dialog.base(), dialog.step(), dialog.unit()),
                   QStringLiteral("距離制運賃"));
}

// Needs no dialog, as the value is fixed. Free is stored as −1 and not 0, because 0 means an empty
// cell, for which fareBetween reports no fare.
void FarePage::fillFree()
{
    const QRect area = m_grid->selectedArea();
    if (area.isValid())
        m_doc.setFares(FareTools::flatFill(m_doc.stops(), area, FareTools::kFree), QStringLiteral("無料"));
}
