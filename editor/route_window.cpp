// SPDX-License-Identifier: MIT
#include "editor/route_window.h"

#include "editor/editor_settings.h"
#include "editor/fare_grid_view.h"
#include "editor/fare_page.h"
#include "editor/folder_page.h"
#include "editor/gtfs_import_dialog.h"
#include "editor/readings_page.h"
#include "editor/route_check.h"
#include "editor/save_as_dialog.h"
#include "editor/start_page.h"
#include "editor/stops_page.h"
#include "editor/tape_page.h"
#include "editor/tickets_page.h"
#include "editor/trial_run.h"
#include "platform/dialogs/dialog_entries.h"
#include "platform/dialogs/message_box.h"
#include "settings/demo_data.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kProgramTitle = QStringLiteral("運賃データエディタ");

} // namespace

// Builds the three views of the stack (start page, folder page, route tabs), connects them, and
// ends on the start page with no route shown. The document and speech player are members, so they
// already exist when the pages take references to them.
RouteWindow::RouteWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("routeWindow"));
    m_stack = new QStackedWidget(this);
    m_start = new StartPage(this);
    m_folder = new FolderPage(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("routePages"));
    m_fares = new FarePage(m_doc, this);
    // Only the fare page is built at the start: the others are made when first shown, so a route
    // opens and paints its grid sooner.
    for (const QString& name : {QStringLiteral("停留所"), QStringLiteral("運賃"), QStringLiteral("整理券番号"),
                                QStringLiteral("放送"), QStringLiteral("よみ")}) {
        // count() is the index the next tab will get. After the first holder is added it is 1,
        // equal to kFarePage, so the fare page becomes the second tab. The order of these names
        // has to agree with the page constants and with the names in the view menu.
        if (m_pages->count() == kFarePage) {
            m_pages->addTab(m_fares, name);
            continue;
        }
        // The holder's layout stays empty until ensurePage() puts the real page in it; that
        // emptiness is how ensurePage() knows the page has not been built.
        auto* holder = new QWidget(this);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pages->addTab(holder, name);
    }
    // This is done before currentChanged is connected below. The first tab added becomes current
    // by itself, and with the connection already in place these changes would build pages at the
    // start.
    m_pages->setCurrentWidget(m_fares);
    m_stack->addWidget(m_start);
    m_stack->addWidget(m_folder);
    m_stack->addWidget(m_pages);
    setCentralWidget(m_stack);
    resize(1240, 720);

    connect(m_start, &StartPage::newRoute, this, &RouteWindow::newRoute);
    connect(m_start, &StartPage::openFile, this, &RouteWindow::openDialog);
    connect(m_start, &StartPage::openFolder, this, &RouteWindow::openFolderDialog);
    connect(m_start, &StartPage::importGtfs, this, &RouteWindow::importGtfs);
    connect(m_start, &StartPage::folderChosen, this, &RouteWindow::openFolder);
    connect(m_folder, &FolderPage::routeChosen, this, &RouteWindow::openFile);
    connect(m_folder, &FolderPage::back, this, &RouteWindow::showStart);
    connect(m_fares, &FarePage::notice, this, &RouteWindow::notice);
    connect(&m_doc, &RouteDocument::stateChanged, this, &RouteWindow::updateTitle);
    // Each page's table takes the keys as soon as its page is shown, by mouse or by Ctrl+PageUp/Down.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // ensurePage() returns null when the index names no tab, as with the -1 a tab widget
        // reports when it has none left.
        if (QWidget* page = ensurePage(index))
            page->setFocus();
    });
    buildMenus();
    m_stack->setCurrentWidget(m_start);
    updateTitle();
}

RouteWindow::~RouteWindow()
{
    // The pages refer to the document and the speech, members that end before the widgets would:
    // the pages go first, without the tab changes of their removal building new ones.
    m_pages->disconnect(this);
    // Adding the three views to the stack made it their parent, so this one delete ends them all
    // while m_doc and m_speech are still alive. The base class destructor would delete them only
    // after those members are gone.
    delete m_stack;
}

// Fills the three menus. Undo and redo come from the document's undo stack; the other actions call
// methods of this window or lambdas that reach the pages when triggered, so pages not yet built
// are no obstacle here.
void RouteWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    // `slot` is generic so that both member functions and lambdas fit. An empty key sequence
    // leaves the action without a shortcut.
    auto add = [this](QMenu* menu, const QString& text, const QKeySequence& keys, auto slot) {
        QAction* a = menu->addAction(text);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(file, QStringLiteral("新規作成(&N)"), QKeySequence::New, &RouteWindow::newRoute);
    add(file, QStringLiteral("開く(&O)…"), QKeySequence::Open, &RouteWindow::openDialog);
    add(file, QStringLiteral("フォルダーを開く…"), QKeySequence(), &RouteWindow::openFolderDialog);
    add(file, QStringLiteral("GTFS-JPから取り込み…"), QKeySequence(), &RouteWindow::importGtfs);
    file->addSeparator();
    add(file, QStringLiteral("保存(&S)"), QKeySequence::Save, &RouteWindow::save);
    add(file, QStringLiteral("名前を付けて保存(&A)…"), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
        &RouteWindow::saveAs);
    add(file, QStringLiteral("放送データのフォルダーを選ぶ…"), QKeySequence(), &RouteWindow::chooseTapeFolder);
    file->addSeparator();
    add(file, QStringLiteral("試運転(&R)"), QKeySequence(Qt::Key_F5), &RouteWindow::trialRun);
    file->addSeparator();
    // showStart() does not ask about unsaved changes itself, so the question has to come first
    // here.
    add(file, QStringLiteral("スタート画面へ"), QKeySequence(), [this] {
        if (confirmDiscard())
            showStart();
    });
    // Quitting goes through close() and so through closeEvent(), which asks about unsaved changes
    // and can refuse.
    add(file, QStringLiteral("終了(&X)"), QKeySequence::Quit, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    // Actions made by the undo stack enable and disable themselves as commands come and go, and
    // add the command's label to their text, so nothing here has to keep them up to date.
    QAction* undo = m_doc.undoStack().createUndoAction(this, QStringLiteral("元に戻す"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_doc.undoStack().createRedoAction(this, QStringLiteral("やり直し"));
    // Ctrl+Y, and the platform's own redo keys where they differ (a key listed twice would be
    // ambiguous and do nothing).
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(k))
            redoKeys.append(k);
    }
    redo->setShortcuts(redoKeys);
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    add(edit, QStringLiteral("コピー(&C)"), QKeySequence::Copy, &RouteWindow::copy);
    add(edit, QStringLiteral("貼り付け(&V)"), QKeySequence::Paste, &RouteWindow::paste);
    edit->addSeparator();
    add(edit, QStringLiteral("均一運賃…"), QKeySequence(), [this] { m_fares->fillFlat(); });
    add(edit, QStringLiteral("距離制運賃…"), QKeySequence(), [this] { m_fares->fillDistance(); });
    add(edit, QStringLiteral("無料（-1）"), QKeySequence(), [this] { m_fares->fillFree(); });
    // The ticket page may not have been shown yet, so it is built on demand. The cast holds
    // because ensurePage() puts nothing but a TicketsPage at that index. The visible tab does not
    // change.
    add(edit, QStringLiteral("整理券番号を運賃の境目でまとめる"), QKeySequence(),
        [this] { static_cast<TicketsPage*>(ensurePage(kTicketsPage))->groupByFare(); });

    // Ctrl+PageUp/PageDown turn the pages wherever the focus is (a table would take them otherwise).
    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    // Adding count() - 1 steps back without a negative remainder: from page 0 of 5, (0 + 4) % 5
    // gives 4, the last page.
    add(view, QStringLiteral("前のページ"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
        [this] { m_pages->setCurrentIndex((m_pages->currentIndex() + m_pages->count() - 1) % m_pages->count()); });
    // The remainder wraps forwards as well: from page 4 of 5, (4 + 1) % 5 gives 0.
    add(view, QStringLiteral("次のページ"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
        [this] { m_pages->setCurrentIndex((m_pages->currentIndex() + 1) % m_pages->count()); });
    view->addSeparator();
    const QStringList names{QStringLiteral("停留所"), QStringLiteral("運賃"), QStringLiteral("整理券番号"),
                            QStringLiteral("放送"), QStringLiteral("よみ")};
    // The digit keys have consecutive codes, so i from 0 to 4 gives Alt+1 to Alt+5. `i` is
    // captured by value because the actions outlive the loop.
    for (int i = 0; i < names.size(); ++i)
        add(view, names[i], QKeySequence(Qt::ALT | (Qt::Key_1 + i)), [this, i] { m_pages->setCurrentIndex(i); });
}

// Has to run after each change of m_routeShown and whenever the document reports a change. Without
// a route shown, the document may still hold the earlier one, so its place and modified state are
// left out of the title.
void RouteWindow::updateTitle()
{
    if (!m_routeShown) {
        setWindowTitle(kProgramTitle);
        setWindowModified(false);
        return;
    }
    const RoutePlace& place = m_doc.place();
    QString name;
    // The path is inserted last, so a percent sign in a folder name cannot be taken for a marker
    // by a later arg().
    if (place.isSet())
        name = QStringLiteral("系統 %1 — %2").arg(place.number).arg(QDir::toNativeSeparators(place.farePath()));
    else
        name = QStringLiteral("無題の系統");
    // Qt replaces [*] by the modified mark or by nothing, according to setWindowModified(). The
    // title is set first because Qt expects the placeholder to be there when the window is marked
    // modified.
    setWindowTitle(name + QStringLiteral("[*] - ") + kProgramTitle);
    setWindowModified(m_doc.isModified());
}

// The message disappears after 15 seconds or when the next one replaces it, so anything the user
// must not miss goes in a message box.
void RouteWindow::notice(const QString& text)
{
    statusBar()->showMessage(text, 15000);
}

// The folder is captured by value because the caller's string may be gone when the timer fires.
// Passing `this` as context drops the call if the window is destroyed before then.
void RouteWindow::rememberFolder(const QString& folder)
{
    // Written once the window is up: the start of the route's first paint does not wait for it.
    QTimer::singleShot(300, this, [this, folder] {
        EditorSettings::addRecentFolder(folder);
        m_start->refresh();
    });
}

StopsPage& RouteWindow::stopsPage()
{
    return *static_cast<StopsPage*>(ensurePage(kStopsPage));
}

// Returns the real page, not its holder. The first call for an index builds the page and later
// calls return the same one, so the m_stops, m_tickets, m_tape and m_readings pointers stay null
// until their page has been asked for.
QWidget* RouteWindow::ensurePage(int index)
{
    QWidget* holder = m_pages->widget(index);
    // The fare page sits in the tabs directly, without a holder, so it must be returned before the
    // layout is looked at. An index outside the tabs gives null.
    if (index == kFarePage || holder == nullptr)
        return holder;
    if (!holder->layout()->isEmpty())
        return holder->layout()->itemAt(0)->widget();
    QWidget* page = nullptr;
    switch (index) {
    case kStopsPage:
        page = m_stops = new StopsPage(m_doc, holder);
        break;
    case kTicketsPage:
        page = m_tickets = new TicketsPage(m_doc, holder);
        connect(m_tickets, &TicketsPage::notice, this, &RouteWindow::notice);
        break;
    case kTapePage:
        page = m_tape = new TapePage(m_doc, m_speech, holder);
        connect(m_tape, &TapePage::notice, this, &RouteWindow::notice);
        break;
    // Only the readings page, index 4, is left for this branch. A further tab would need its own
    // case, or it would get a second readings page.
    default:
        page = m_readings = new ReadingsPage(m_doc, m_speech, holder);
        connect(m_readings, &ReadingsPage::notice, this, &RouteWindow::notice);
        break;
    }
    holder->layout()->addWidget(page);
    // Focus given to the holder passes on to the page. showRoute() relies on this, as it sets the
    // focus on the current tab widget, which may be a holder.
    holder->setFocusProxy(page);
    return page;
}

// The document keeps its data. Clearing m_routeShown is what takes the route out of use:
// confirmDiscard() then has nothing to ask, and saving, copying and the trial run do nothing.
// Callers with a route open ask before coming here.
void RouteWindow::showStart()
{
    m_routeShown = false;
    m_start->refresh();
    m_stack->setCurrentWidget(m_start);
    updateTitle();
}

// Called after the document has been filled, since the selection below depends on the rows the new
// route gives the grid.
void RouteWindow::showRoute()
{
    m_routeShown = true;
    m_stack->setCurrentWidget(m_pages);
    FareGridView& grid = m_fares->grid();
    // The cursor goes to the second row, or to the first when there is just one: 2 rows give
    // min(1, 1) = 1, and 1 row gives min(1, 0) = 0. An empty grid has no cell to select.
    if (grid.model()->rowCount() > 0)
        grid.setCurrentIndex(grid.model()->index(std::min(1, grid.model()->rowCount() - 1), 0));
    // The stop page is reset only if it has been built; asking for it through stopsPage() would
    // build it and lose the faster opening.
    if (m_stops)
        m_stops->table().setCurrentIndex(m_stops->table().model()->index(0, 0));
    m_pages->currentWidget()->setFocus();
    updateTitle();
}

// The route is loaded into a local first and handed to the document after loading succeeds, so a
// bad name or unreadable fare file leaves the current route and view as they were. The question
// about unsaved changes comes before all of this.
bool RouteWindow::openFile(const QString& path)
{
    if (!confirmDiscard())
        return false;
    const QFileInfo info(path);
    RoutePlace place;
    // The number is needed first because tapePath(), tested below, names the file by it. A name
    // that gives no number leaves 0, which is refused before anything is loaded.
    place.number = RouteFiles::numberOfFile(info.fileName());
    place.fareFolder = info.absolutePath();
    place.tapeFolder = place.fareFolder;
    // Announcements not beside the route: the announcement folder chosen for this fare folder before.
    if (!QFileInfo::exists(place.tapePath())) {
        if (const QString chosen = EditorSettings::tapeFolderFor(place.fareFolder); !chosen.isEmpty())
            place.tapeFolder = chosen;
    }
    if (place.number == 0) {
        MsgBox::show({this,
                      QStringLiteral("%1 は系統の運賃データの名前（番号.hy3）ではありません。")
                          .arg(QDir::toNativeSeparators(path)),
                      {},
                      MsgBox::Icon::Warning,
                      MsgBox::Buttons::Ok});
        return false;
    }
    LoadedRoute route;
    QString error;
    if (!RouteFiles::load(place, route, &error)) {
        MsgBox::show({this, error, {}, MsgBox::Icon::Warning, MsgBox::Buttons::Ok});
        return false;
    }
    m_doc.open(route);
    rememberFolder(place.fareFolder);
    showRoute();
    // Unreadable announcements or readings do not stop the route from opening. Their reasons take
    // the place of the usual opened message, so the user learns why those pages are empty.
    QStringList notes;
    if (!route.tapeForm.readable)
        notes << route.tapeForm.error;
    if (!route.readingsForm.readable)
        notes << route.readingsForm.error;
    notice(notes.isEmpty()
               ? QStringLiteral("系統 %1 を開きました（停留所 %2）。").arg(place.number).arg(route.data.stops.size())
               : notes.join(QStringLiteral("　")));
    return true;
}

// The path is checked before the user is asked about unsaved changes, so a wrong path costs no
// needless question.
bool RouteWindow::openFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        MsgBox::show({this,
                      QStringLiteral("%1 はフォルダーではありません。").arg(QDir::toNativeSeparators(folder)),
                      {},
                      MsgBox::Icon::Warning,
                      MsgBox::Buttons::Ok});
        return false;
    }
    if (!confirmDiscard())
        return false;
    // From here the earlier route no longer counts as open, so picking a route from the folder
    // page does not ask about its changes a second time.
    m_routeShown = false;
    m_folder->showFolder(QFileInfo(folder).absoluteFilePath());
    rememberFolder(folder);
    m_stack->setCurrentWidget(m_folder);
    updateTitle();
    return true;
}

// Replaces the document without asking. newRoute() and importGtfs() call confirmDiscard() before
// they come here, and any other caller has to do the same to keep unsaved changes.
void RouteWindow::openUnsaved(const RouteData& data, const QStringList& notes)
{
    m_doc.openUnsaved(data);
    showRoute();
    if (!notes.isEmpty())
        notice(notes.join(QStringLiteral("　")));
}

void RouteWindow::newRoute()
{
    if (!confirmDiscard())
        return;
    RouteData data;
    // The route starts with two stops, 停留所1 with ticket 1 and 停留所2 with ticket 2. Their fares stay
    // as FareStop sets them by default.
    for (int k = 1; k <= 2; ++k) {
        FareStop stop;
        stop.Name = QStringLiteral("停留所%1").arg(k);
        stop.TicketNumber = static_cast<int16_t>(k);
        data.stops.append(stop);
    }
    openUnsaved(data, {QStringLiteral("新しい系統です。停留所ページで停留所を入れてください。")});
}

void RouteWindow::openDialog()
{
    // The filter is a list of label and pattern separated by NUL characters and ended by two of
    // them. Since a NUL cannot be written plainly in the literal, arg() puts one at each %1.
    const QString path = Kx3FileDlg(this, 0, QStringLiteral("運賃データ (*.hy3)%1*.hy3%1%1").arg(QChar(0)), QString(),
                                    QStringLiteral("開く"));
    // openFile() asks about unsaved changes, so the question comes after a file has been picked
    // and not when the dialog is left without one.
    if (!path.isEmpty())
        openFile(path);
}

void RouteWindow::openFolderDialog()
{
    const QString folder = Kx3FolderDlg(this, QStringLiteral("系統の運賃データ（N.hy3）があるフォルダー"));
    if (!folder.isEmpty())
        openFolder(folder);
}

// Unlike opening a file, this asks about unsaved changes before the dialog, because openUnsaved()
// will not ask.
void RouteWindow::importGtfs()
{
    if (!confirmDiscard())
        return;
    GtfsImportDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList notes = dialog.route().warnings;
    // The summary goes in front of the warnings and counts them without itself: three warnings
    // give the number 3 and four entries in the status bar.
    notes.prepend(
        QStringLiteral("GTFS-JP から取り込みました（未保存、注意 %1 件）。").arg(dialog.route().warnings.size()));
    openUnsaved(dialog.route().data, notes);
    // The status bar message is one line and soon disappears, so the warnings are also listed in a
    // box that stays until it is answered.
    if (!dialog.route().warnings.isEmpty())
        MsgBox::show({this,
                      QStringLiteral("取り込みの注意:\n") + dialog.route().warnings.join(u'\n'),
                      {},
                      MsgBox::Icon::Information,
                      MsgBox::Buttons::Ok});
}

// True means the route is on disk. confirmDiscard() and trialRun() depend on this, so a failed
// save or a cancelled dialog must return false. A route without a place goes to saveAs().
bool RouteWindow::save()
{
    if (!m_routeShown)
        return false;
    if (!m_doc.place().isSet())
        return saveAs();
    QString error;
    if (!m_doc.save(&error)) {
        MsgBox::show(
            {this, QStringLiteral("保存できません。\n") + error, {}, MsgBox::Icon::Warning, MsgBox::Buttons::Ok});
        return false;
    }
    notice(QStringLiteral("保存しました: %1").arg(QDir::toNativeSeparators(m_doc.place().farePath())));
    return true;
}

bool RouteWindow::saveAs()
{
    if (!m_routeShown)
        return false;
    SaveAsDialog dialog(m_doc.place(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const RoutePlace place = dialog.place();
    // The user is asked before another route's fare file is replaced. Saving to the document's own
    // place needs no question, as that file is this route's.
    if (place != m_doc.place() && QFileInfo::exists(place.farePath()) &&
        MsgBox::show(
            {this,
             QStringLiteral("%1 はもうあります。置き換えますか？").arg(QDir::toNativeSeparators(place.farePath())),
             {},
             MsgBox::Icon::Question,
             MsgBox::Buttons::YesNo}) != MsgBox::Answer::Yes)
        return false;
    QString error;
    if (!m_doc.saveAs(place, &error)) {
        MsgBox::show(
            {this, QStringLiteral("保存できません。\n") + error, {}, MsgBox::Icon::Warning, MsgBox::Buttons::Ok});
        return false;
    }
    rememberFolder(place.fareFolder);
    // A separate announcement folder is remembered for the fare folder. openFile() looks it up
    // when it finds no announcements beside the route.
    if (place.tapeFolder != place.fareFolder)
        EditorSettings::setTapeFolderFor(place.fareFolder, place.tapeFolder);
    notice(QStringLiteral("保存しました: %1").arg(QDir::toNativeSeparators(place.farePath())));
    return true;
}

// True means the caller may replace or close the route, either because nothing would be lost or
// because the user has decided. Any method that drops the route has to stop when this returns
// false.
bool RouteWindow::confirmDiscard()
{
    if (!m_routeShown || !m_doc.isModified())
        return true;
    switch (MsgBox::show({this,
                          QStringLiteral("この系統の変更は保存されていません。保存しますか？"),
                          {},
                          MsgBox::Icon::Question,
                          MsgBox::Buttons::YesNoCancel})) {
    case MsgBox::Answer::Yes:
        // The answer is that of the save itself, so a failed save or a cancelled save dialog keeps
        // the route open just as Cancel does.
        return save();
    case MsgBox::Answer::No:
        return true;
    default:
        return false;
    }
}

// Speech is stopped only once closing is certain; if the user cancels, the event is ignored and
// playback goes on.
void RouteWindow::closeEvent(QCloseEvent* event)
{
    if (confirmDiscard()) {
        m_speech.stop();
        event->accept();
    } else {
        event->ignore();
    }
}

void RouteWindow::chooseTapeFolder()
{
    if (!m_routeShown)
        return;
    const QString folder = Kx3FolderDlg(this, QStringLiteral("放送データ（Ntp.csv と yomi.csv）のフォルダー"));
    if (folder.isEmpty())
        return;
    // Only announcements and readings are compared, because those are what the new folder's files
    // replace. Unsaved changes to stops or fares do not bring up this question.
    if (m_doc.isModified() &&
        !(m_doc.data().tape == m_doc.saved().data.tape && m_doc.data().readings == m_doc.saved().data.readings)) {
        if (MsgBox::show(
                {this,
                 QStringLiteral("放送とよみの変更は保存されていません。捨てて、別のフォルダーから読みますか？"),
                 {},
                 MsgBox::Icon::Question,
                 MsgBox::Buttons::YesNo}) != MsgBox::Answer::Yes)
            return;
    }
    m_doc.useTapeFolder(folder);
    EditorSettings::setTapeFolderFor(m_doc.place().fareFolder, folder);
    notice(QStringLiteral("放送データのフォルダー: %1").arg(QDir::toNativeSeparators(folder)));
}

// The simulator is a separate program that reads the route from its files, so the steps run in
// order: save, find the program, write its settings, start it. Each failure shows a message and
// ends the run.
void RouteWindow::trialRun()
{
    if (!m_routeShown)
        return;
    if (m_doc.isModified()) {
        // save() is reached only after the user agrees, since || stops at the first true
        // condition. For a route without a place it opens the save dialog, and cancelling that
        // ends the trial run too.
        if (MsgBox::show({this,
                          QStringLiteral("試運転の前に保存します。よろしいですか？"),
                          {},
                          MsgBox::Icon::Question,
                          MsgBox::Buttons::OkCancel}) != MsgBox::Answer::Ok ||
            !save())
            return;
    }
    const QString simulator = TrialRun::simulatorPath(QCoreApplication::applicationDirPath());
    if (simulator.isEmpty()) {
        MsgBox::show({this,
                      QStringLiteral("運賃表示器（905）が見つかりません。"),
                      {},
                      MsgBox::Icon::Warning,
                      MsgBox::Buttons::Ok});
        return;
    }
    const QString settings =
        TrialRun::settingsPath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    QString error;
    // The settings file must be complete before the start, because its path is handed to the
    // simulator on the command line.
    if (!TrialRun::prepareSettings(settings, DemoData::folderBeside(QFileInfo(simulator).absolutePath()), m_doc.place(),
                                   &error)) {
        MsgBox::show({this,
                      QStringLiteral("試運転の設定を書けません。\n") + error,
                      {},
                      MsgBox::Icon::Warning,
                      MsgBox::Buttons::Ok});
        return;
    }
    // Started detached, the simulator keeps running when the editor closes. The result tells only
    // whether it could be started, not how it goes on.
    if (!QProcess::startDetached(simulator, {QStringLiteral("--settings"), settings})) {
        MsgBox::show({this,
                      QStringLiteral("運賃表示器（905）を起動できません。"),
                      {},
                      MsgBox::Icon::Warning,
                      MsgBox::Buttons::Ok});
        return;
    }
    notice(QStringLiteral("運賃表示器を起動しました。操作盤で系統 %1 を入れて「リセット」を押してください。")
               .arg(m_doc.place().number));
}

// The menu shortcut covers the whole window, but only the fare grid is served here; with another
// page in front the action does nothing.
void RouteWindow::copy()
{
    if (m_routeShown && m_pages->currentWidget() == m_fares)
        m_fares->grid().copySelection();
}

// Pasting is held to the visible fare page as well, so fares cannot change unseen behind another
// tab.
void RouteWindow::paste()
{
    if (m_routeShown && m_pages->currentWidget() == m_fares)
        m_fares->grid().paste();
}
