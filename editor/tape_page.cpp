// SPDX-License-Identifier: MIT
#include "editor/tape_page.h"

#include "editor/page_models.h"
#include "editor/route_document.h"
#include "editor/speech_player.h"
#include "platform/dialogs/message_box.h"
#include "tools/hy3tool/gtfs_output.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Edits the announcement lines of the document and speaks the current one. The button actions work
// on a copy of the line list and hand the whole list back through RouteDocument::setTape() with a
// label for the change, so the page holds no lines of its own. The document's tapeReset and
// stateChanged signals lead to updateState(), which locks the table while the saved data counts as
// unreadable. The document and the speech player are held by reference and must outlive the page;
// messages for the user leave through notice().
TapePage::TapePage(RouteDocument& doc, SpeechPlayer& speech, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_speech(speech)
{
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tapeTable"));
    m_table->setModel(new TapeModel(doc, this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(TapeModel::Text, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(TapeModel::Link, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(TapeModel::Chime, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setDefaultSectionSize(24);

    auto* buttons = new QHBoxLayout;
    const struct
    {
        QString text;
        std::function<void()> run;
    } actions[] = {{QStringLiteral("追加"), [this] { addLine(); }},
                   {QStringLiteral("削除"), [this] { removeLine(); }},
                   {QStringLiteral("上へ"), [this] { move(-1); }},
                   {QStringLiteral("下へ"), [this] { move(1); }},
                   {QStringLiteral("停留所から作成…"), [this] { askAndMake(); }},
                   {QStringLiteral("再生"), [this] { play(); }},
                   {QStringLiteral("停止"), [this] { m_speech.stop(); }}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(a.text, this);
        // The connection keeps its own copy of the function, so it may outlive the local array.
        connect(b, &QPushButton::clicked, this, a.run);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    m_state = new QLabel(this);
    m_state->setWordWrap(true);
    m_state->hide();
    setFocusProxy(m_table);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_state);
    layout->addWidget(m_table, 1);
    layout->addWidget(new QLabel(QStringLiteral("チャイム: 1〜3 は設定の放送チャイム 1〜3、それ以外は鳴りません。"
                                                "表示連動: この放送へ進むと運賃表示も次の停留所へ進みます。"),
                                 this));
    connect(&doc, &RouteDocument::tapeReset, this, &TapePage::updateState);
    connect(&doc, &RouteDocument::stateChanged, this, &TapePage::updateState);
    // No signal has arrived yet, so the first state is set by hand.
    updateState();
}

int TapePage::currentRow() const
{
    const QModelIndex i = m_table->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TapePage::updateState()
{
    // Readability is asked of the saved state, whereas the check for an empty list below looks at
    // the current data.
    const TextFileForm& form = m_doc.saved().tapeForm;
    const bool readable = form.readable;
    m_table->setEnabled(readable);
    // The unreadable case is tested first, so that a file which failed to load and left no lines
    // shows its error and not the hint that there is no data yet.
    if (!readable)
        m_state->setText(QStringLiteral("放送データが読めないため、編集も保存もしません: ") + form.error);
    else if (m_doc.data().tape.isEmpty())
        m_state->setText(QStringLiteral("放送データはまだありません。「停留所から作成」で作れます。"));
    else
        m_state->setText(QString());
    m_state->setVisible(!m_state->text().isEmpty());
}

void TapePage::addLine()
{
    // A copy: the document's own list stays as it is until setTape().
    QList<TapeLine> lines = m_doc.data().tape;
    // The new line goes below the current one, or to the end when none is current: with row 2
    // current it becomes row 3.
    const int row = currentRow() < 0 ? static_cast<int>(lines.size()) : currentRow() + 1;
    lines.insert(row, TapeLine{{QString(), 1, 2}, {}, {}});
    m_doc.setTape(lines, QStringLiteral("放送の追加"));
    // The index can only be made after setTape(), because the model has no such row before.
    m_table->setCurrentIndex(m_table->model()->index(row, TapeModel::Text));
    m_table->edit(m_table->currentIndex());
}

void TapePage::removeLine()
{
    const int row = currentRow();
    if (row < 0)
        return;
    QList<TapeLine> lines = m_doc.data().tape;
    lines.removeAt(row);
    m_doc.setTape(lines, QStringLiteral("放送の削除"));
}

void TapePage::move(int delta)
{
    const int row = currentRow();
    QList<TapeLine> lines = m_doc.data().tape;
    // Covers a missing current line and moves past either end: row 0 moved by -1 gives -1, and row
    // 3 of 4 moved by 1 gives 4, so both are refused.
    if (row < 0 || row + delta < 0 || row + delta >= lines.size())
        return;
    lines.move(row, row + delta);
    m_doc.setTape(lines, QStringLiteral("放送の移動"));
    // Keeps the moved line current, so that repeated presses carry it on.
    m_table->setCurrentIndex(m_table->model()->index(row + delta, TapeModel::Text));
}

void TapePage::askAndMake()
{
    // This also guards the call of last() below, which needs at least one stop.
    if (m_doc.stops().size() < 2) {
        Q_EMIT notice(QStringLiteral("停留所が 2 つ以上あるときに作れます。"));
        return;
    }
    // Asks only when there are lines to lose. An answer other than Yes leaves them alone.
    if (!m_doc.data().tape.isEmpty() &&
        MsgBox::show({this,
                      QStringLiteral("いまの放送データを、停留所から作る放送に置き換えますか？"),
                      {},
                      MsgBox::Icon::Question,
                      MsgBox::Buttons::YesNo}) != MsgBox::Answer::Yes)
        return;
    bool ok = false;
    const QString headsign = QInputDialog::getText(this, QStringLiteral("停留所から作成"),
                                                   QStringLiteral("行き先（「〇〇行きです」の〇〇）:"),
                                                   QLineEdit::Normal, m_doc.stops().last().Name, &ok);
    // ok tells a cancelled input from a confirmed one, so a name left blank but confirmed is still
    // passed on.
    if (ok)
        makeFromStops(headsign);
}

void TapePage::makeFromStops(const QString& headsign)
{
    // The very lines the GTFS import writes, read back as the simulator reads them.
    QList<TapeLine> lines;
    TextFileForm form;
    RouteText::readTape(GtfsOutput::announcementFile(m_doc.stops(), headsign), lines, form);
    // These lines come from generated text and not from the route's own file, so they enter the
    // document without raw content.
    for (TapeLine& l : lines)
        l.raw.clear();
    m_doc.setTape(lines, QStringLiteral("停留所から放送を作成"));
}

void TapePage::play()
{
    const int row = currentRow();
    // The row comes from the table and the line from the document, so both ends are checked before
    // the access.
    if (row < 0 || row >= m_doc.data().tape.size())
        return;
    QList<Readings::Pair> pairs;
    // The readings come from the current data, not the saved state, so changes to them are heard
    // before saving.
    for (const ReadingLine& l : m_doc.data().readings)
        pairs.append(l.pair);
    QString error;
    // The readings are applied first and the engine gets the rewritten text; if it cannot speak,
    // its message goes out as a notice.
    if (!m_speech.speak(SpeechPlayer::spokenText(m_doc.data().tape[row].entry.Text, pairs), &error))
        Q_EMIT notice(error);
}
