// SPDX-License-Identifier: MIT
#include "editor/stops_page.h"

#include "controls/chimei.h"
#include "editor/page_models.h"
#include "editor/route_document.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The name's editor shows every keystroke on the display and marks what it cannot show.
class NameDelegate final : public QStyledItemDelegate
{
public:
    // The page is also the parent, so the delegate does not outlive the page it refers to.
    explicit NameDelegate(StopsPage& page) : QStyledItemDelegate(&page), m_page(page) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == StopsModel::Name) {
            // textEdited fires for the user's input, not when the view fills the editor with the
            // stored name, so merely opening an editor changes nothing here. The line edit is the
            // sender, so the connection ends with it and the captured pointer stays valid in the
            // handler.
            QObject::connect(line, &QLineEdit::textEdited, &m_page, [this, line](const QString& text) {
                line->setStyleSheet(StopsModel::nameProblem(text).isEmpty() ? QString()
                                                                            : QStringLiteral("background: #ffc8c8;"));
                m_page.previewName(text);
            });
        }
        return editor;
    }

private:
    StopsPage& m_page;
};

} // namespace

StopsPage::StopsPage(RouteDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    m_model = new StopsModel(doc, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("stopsTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new NameDelegate(*this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // removeStops() describes the selection as a first row and a count, which only works while the
    // selected rows have no gaps.
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed);
    m_table->horizontalHeader()->setSectionResizeMode(StopsModel::Name, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(StopsModel::Ticket, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    setFocusProxy(m_table);

    auto* buttons = new QHBoxLayout;
    const struct
    {
        QString text;
        void (StopsPage::*slot)();
    } actions[] = {{QStringLiteral("挿入"), &StopsPage::insertStop},
                   {QStringLiteral("削除"), &StopsPage::removeStops},
                   {QStringLiteral("上へ"), &StopsPage::moveUp},
                   {QStringLiteral("下へ"), &StopsPage::moveDown}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(a.text, this);
        connect(b, &QPushButton::clicked, this, a.slot);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    m_chimei = new ChimeiCtl_DX(this);
    m_chimei->setObjectName(QStringLiteral("stopPreview"));
    m_chimei->ReadProperties(
        QVariantMap{{QStringLiteral("backcolor"), 0x404040}, {QStringLiteral("forecolor"), 0x80C0FF}});
    m_chimei->setFixedSize(m_chimei->sizeHint());
    m_leadIn = new QComboBox(this);
    m_leadIn->addItems({QStringLiteral("なし"), QStringLiteral("「次は」（「は」を小さく）"),
                        QStringLiteral("「次は」（同じ大きさ）")});
    // Set before the connection below: the handler ends in previewName(), which uses m_problem,
    // and that label does not exist yet.
    m_leadIn->setCurrentIndex(1);
    connect(m_leadIn, &QComboBox::currentIndexChanged, this, [this] {
        // Neither the name nor the row changes with the mode, so previewName() would take the
        // early return. Forgetting the row makes it draw the current stop again.
        m_previewedRow = -1;
        showCurrent();
    });
    m_problem = new QLabel(this);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_problem->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("停留所名の表示（入力中も表示します）"), this));
    side->addWidget(m_chimei);
    auto* lead = new QHBoxLayout;
    lead->addWidget(new QLabel(QStringLiteral("「次は」表示:"), this));
    lead->addWidget(m_leadIn, 1);
    side->addLayout(lead);
    side->addWidget(new QLabel(QStringLiteral("最初の停留所には「次は」は付きません。長い名前は流れます。"), this));
    side->addWidget(m_problem);
    side->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(m_table, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, &StopsPage::showCurrent);
    connect(&doc, &RouteDocument::stopsReset, this, &StopsPage::showCurrent);
    // Done after the connections, so that making the first stop current also shows its name.
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, StopsModel::Name));
}

int StopsPage::currentRow() const
{
    const QModelIndex i = m_table->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void StopsPage::previewName(const QString& name)
{
    const int row = currentRow();
    const QString problem = StopsModel::nameProblem(name);
    m_problem->setText(problem.isEmpty() ? QString() : QStringLiteral("表示できません: ") + problem);
    // The row counts as well as the name: two stops may share a name, yet the first one is shown
    // without the lead-in. The problem text above is set in either case.
    if (name == m_previewed && row == m_previewedRow)
        return;
    m_previewed = name;
    m_previewedRow = row;
    const int mode = m_leadIn->currentIndex();
    // Row 0 is the first stop and -1 means no current row; both use mode 0. For other rows the
    // position in the combo box, 0 to 2, is the mode.
    m_chimei->setTsugiwaMode(static_cast<int16_t>(row <= 0 ? 0 : mode));
    m_chimei->SetChimei(name);
    // Leaves the display in the chosen mode again, whichever row was shown.
    m_chimei->setTsugiwaMode(static_cast<int16_t>(mode));
}

void StopsPage::showCurrent()
{
    const int row = currentRow();
    // The row comes from the table and the name from the document, so the row is checked against
    // the document's size. Without a usable row the preview gets an empty name.
    previewName(row >= 0 && row < m_doc.stops().size() ? m_doc.stops()[row].Name : QString());
}

void StopsPage::select(int row)
{
    // Callers rely on this check: they pass -1 or a row past the end when there is nothing to go
    // to.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_table->setCurrentIndex(m_model->index(row, StopsModel::Name));
    m_table->selectRow(row);
}

void StopsPage::insertStop()
{
    // The new stop takes the current row; with no current row it goes to the end, so with 5 stops
    // it becomes row 5.
    const int row = currentRow() < 0 ? static_cast<int>(m_doc.stops().size()) : currentRow();
    m_doc.insertStop(row);
    select(row);
    // Opens the name for typing right away, which also starts the live preview.
    m_table->edit(m_model->index(row, StopsModel::Name));
}

void StopsPage::removeStops()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        // With no whole row selected, the current stop alone is removed.
        if (currentRow() >= 0)
            m_doc.removeStops(currentRow(), 1);
        return;
    }
    // selectedRows() promises no order, so the lowest row is searched for. Rows 4, 3 and 5 give
    // first 3 and a count of 3.
    int first = rows.first().row();
    for (const QModelIndex& i : rows)
        first = std::min(first, i.row());
    m_doc.removeStops(first, static_cast<int>(rows.size()));
    // Selects the stop that moved into the gap, or else the last one left. Removing rows 3 and 4
    // of 5 leaves 3 stops, so min(3, 2) selects row 2; when none are left, the result is -1 and
    // select() does nothing.
    select(std::min(first, static_cast<int>(m_doc.stops().size()) - 1));
}

void StopsPage::moveUp()
{
    const int row = currentRow();
    m_doc.moveStop(row, -1);
    // Follows the moved stop, so that pressing again carries the same one further. From row 0 the
    // target is -1, which select() ignores.
    select(row - 1);
}

void StopsPage::moveDown()
{
    const int row = currentRow();
    m_doc.moveStop(row, 1);
    // From the last row the target equals the row count, which select() ignores.
    select(row + 1);
}
