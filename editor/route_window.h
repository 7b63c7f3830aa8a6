// SPDX-License-Identifier: MIT
// The editor's window: the start page, a folder's routes, or one route in five pages, with the
// file and edit menus and their standard shortcuts.
#pragma once

#include "editor/route_document.h"
#include "editor/speech_player.h"

#include <QMainWindow>

class FarePage;
class FolderPage;
class QLabel;
class QStackedWidget;
class QTabWidget;
class ReadingsPage;
class StartPage;
class StopsPage;
class TapePage;
class TicketsPage;

class RouteWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RouteWindow)

public:
    explicit RouteWindow(QWidget* parent = nullptr);
    ~RouteWindow() override;

    RouteDocument& document() { return m_doc; }
    FarePage& farePage() { return *m_fares; }
    /// The stop page, built when first asked for.
    StopsPage& stopsPage();
    QTabWidget& pages() { return *m_pages; }

    /// Opens the route file (`N.hy3`); its announcements beside it. False (and a message) when it
    /// cannot be opened; the window is as before then.
    bool openFile(const QString& path);
    /// Shows the routes of a folder.
    bool openFolder(const QString& folder);
    void showStart();
    /// Shows an unsaved route (a new one, an import) with `notes` in the status bar.
    void openUnsaved(const RouteData& data, const QStringList& notes = {});

    bool save();
    bool saveAs();
    /// Asks whether to save unsaved changes; false when the user cancels.
    bool confirmDiscard();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void updateTitle();
    void showRoute();
    void newRoute();
    void openDialog();
    void openFolderDialog();
    void importGtfs();
    void chooseTapeFolder();
    void trialRun();
    void copy();
    void paste();
    void notice(const QString& text);
    void rememberFolder(const QString& folder);
    /// The page at `index` of the tabs, made when first needed.
    QWidget* ensurePage(int index);

    static constexpr int kStopsPage = 0;
    static constexpr int kFarePage = 1;
    static constexpr int kTicketsPage = 2;
    static constexpr int kTapePage = 3;

    RouteDocument m_doc;
    SpeechPlayer m_speech;
    QStackedWidget* m_stack = nullptr;
    StartPage* m_start = nullptr;
    FolderPage* m_folder = nullptr;
    QTabWidget* m_pages = nullptr;
    StopsPage* m_stops = nullptr;
    FarePage* m_fares = nullptr;
    TicketsPage* m_tickets = nullptr;
    TapePage* m_tape = nullptr;
    ReadingsPage* m_readings = nullptr;
    bool m_routeShown = false;
};
