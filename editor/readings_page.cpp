// SPDX-License-Identifier: MIT
#include "editor/readings_page.h"

#include "editor/page_models.h"
#include "editor/route_document.h"
#include "editor/speech_player.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

// Shows the document's readings in a table under a row of buttons, and turns clicks into document
// edits or speech. Adding and removing copy the readings list, change the copy and hand it to
// RouteDocument::setReadings, which makes the edit undoable. Playing sends one half of the current
// pair to the speech player and emits notice with the error text if that fails. The page holds
// references to the document and the player, so both must outlive it.
ReadingsPage::ReadingsPage(RouteDocument& doc, SpeechPlayer& speech, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_speech(speech)
{
    m_table = new QTableView(this);
    m_table->setModel(new ReadingsModel(doc, this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    auto* buttons = new QHBoxLayout;
    const struct
    {
        QString text;
        std::function<void()> run;
    } actions[] = {{QStringLiteral("追加"), [this] { addLine(); }},
                   {QStringLiteral("削除"), [this] { removeLine(); }},
                   {QStringLiteral("よみで再生"), [this] { play(true); }},
                   {QStringLiteral("表記のまま再生"), [this] { play(false); }},
                   {QStringLiteral("停止"), [this] { m_speech.stop(); }}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(a.text, this);
        // The connection keeps its own copy of the function, so the click still works after the
        // local array is gone.
        connect(b, &QPushButton::clicked, this, a.run);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_table, 1);
    layout->addWidget(new QLabel(QStringLiteral("放送フォルダーの yomi.csv です。放送を読み上げる前に、表記をよみに"
                                                "置き換えます（長いものから）。よみはひらがなかカタカナで書きます。"),
                                 this));
}

// The table's current row, or -1 when no cell is current; callers test for a negative value.
int ReadingsPage::currentRow() const
{
    const QModelIndex i = m_table->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ReadingsPage::addLine()
{
    QList<ReadingLine> lines = m_doc.data().readings;
    // The new line goes below the current row (current row 2 gives 3), or to the end when there is
    // none.
    const int row = currentRow() < 0 ? static_cast<int>(lines.size()) : currentRow() + 1;
    // The raw bytes stay empty, so RouteText::readingsFile writes this line from its pair.
    lines.insert(row, ReadingLine{{QStringLiteral("表記"), QStringLiteral("ひょうき")}, {}, {}});
    m_doc.setReadings(lines, QStringLiteral("よみの追加"));
    // setReadings has already run the edit by now, so the document holds the new row when it is
    // selected and opened for typing.
    m_table->setCurrentIndex(m_table->model()->index(row, ReadingsModel::Written));
    m_table->edit(m_table->currentIndex());
}

void ReadingsPage::removeLine()
{
    const int row = currentRow();
    if (row < 0)
        return;
    QList<ReadingLine> lines = m_doc.data().readings;
    lines.removeAt(row);
    m_doc.setReadings(lines, QStringLiteral("よみの削除"));
}

void ReadingsPage::play(bool withReading)
{
    const int row = currentRow();
    if (row < 0 || row >= m_doc.data().readings.size())
        return;
    const Readings::Pair& pair = m_doc.data().readings[row].pair;
    QString error;
    if (!m_speech.speak(withReading ? pair.reading : pair.written, &error))
        Q_EMIT notice(error);
}
