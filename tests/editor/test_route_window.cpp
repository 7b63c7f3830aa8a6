// SPDX-License-Identifier: MIT
// The route window worked through its widgets: the fare grid as a spreadsheet (type to replace,
// Enter and Tab, Delete, copy and paste with bad cells), the shading, names the display cannot
// show, undo from the keyboard, the title's mark and the question before unsaved changes go.
#include "editor/editor_settings.h"
#include "editor/fare_grid_model.h"
#include "editor/fare_grid_view.h"
#include "editor/fare_page.h"
#include "editor/page_models.h"
#include "editor/route_window.h"
#include "editor/stops_page.h"
#include "editor/tickets_page.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Works a real RouteWindow through key presses and its models, on a copy of the demo route that
// openFresh makes anew for each test. Input goes to the grid or the stops table, and the outcome
// is read from the document, the status bar, the clipboard, the recorded message boxes or the file
// itself. The expected fares are those of the demo route, so a change to that route changes the
// numbers here. Test mode for message boxes has to begin before a step that may ask or refuse.
class TestRouteWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_route;

    // Looks up the focused widget anew for each character: the first one opens the cell's editor,
    // which takes the focus and must receive the rest. The fallback serves when nothing has focus.
    // Only Latin-1 text can be typed this way.
    static void keys(QWidget* fallback, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fallback, c.toLatin1());
    }
    static void key(QWidget* fallback, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fallback, k, m);
    }

    void openFresh(RouteWindow& w)
    {
        // QFile::copy does not overwrite, so the copy an earlier test may have changed has to go
        // first. On the first run there is none, and the result is ignored.
        QFile::remove(m_route);
        QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/demo/1.hy3"), m_route));
        // The copy takes over the permissions of its source, which may be read-only, while the
        // tests need to save to it.
        QFile::setPermissions(m_route, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(w.openFile(m_route));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Key presses follow the focus, so the window has to be active and the grid focused before
        // a test types anything.
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        w.farePage().grid().setFocus();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the tests away from the settings of whoever runs them, and has to happen before
        // the first window is made.
        EditorSettings::setPathForTests(m_dir.filePath(QStringLiteral("editor.ini")));
        m_route = m_dir.filePath(QStringLiteral("1.hy3"));
    }

    void fareGrid_typeEnterTabDelete()
    {
        DialogSeam::Guard guard;
        MsgBox::beginTestMode();
        RouteWindow w;
        openFresh(w);
        FareGridView& grid = w.farePage().grid();
        // Refers to the document's own list, so the checks below see each edit without fetching
        // the stops again.
        const QList<FareStop>& stops = w.document().stops();
        QCOMPARE(grid.currentIndex(), grid.model()->index(1, 0)); // stop 2, ticket 1

        // Typing replaces the cell, Enter goes down; Tab right.
        keys(&grid, QStringLiteral("230"));
        key(&grid, Qt::Key_Return);
        // The editor hands its text over a turn of the event loop later.
        QTRY_COMPARE(stops[1].Fares[0], int16_t(230));
        QCOMPARE(grid.currentIndex(), grid.model()->index(2, 0));
        key(&grid, Qt::Key_Tab);
        QCOMPARE(grid.currentIndex(), grid.model()->index(2, 1));
        // A fare of -1 means free, so the minus sign has to be accepted as the start of an entry.
        keys(&grid, QStringLiteral("-1"));
        key(&grid, Qt::Key_Tab);
        QTRY_COMPARE(stops[2].Fares[1], int16_t(-1));
        QCOMPARE(grid.currentIndex(), grid.model()->index(2, 2));
        QVERIFY(w.isWindowModified());
        QVERIFY(w.windowTitle().contains(QStringLiteral("[*]")));

        // A typed text that is no fare changes nothing and says so.
        grid.setCurrentIndex(grid.model()->index(5, 0));
        // Cleared first, so that the message found below can only come from this entry.
        w.statusBar()->clearMessage();
        keys(&grid, QStringLiteral("x1"));
        key(&grid, Qt::Key_Return);
        QTRY_VERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("運賃ではありません")));
        QCOMPARE(stops[5].Fares[0], int16_t(270));

        // Delete clears a selection of cells; Ctrl+Z brings them back.
        grid.setCurrentIndex(grid.model()->index(3, 0));
        // From row 3, column 0 to row 4, column 1: four cells, of which two opposite corners are
        // checked.
        grid.selectionModel()->select(QItemSelection(grid.model()->index(3, 0), grid.model()->index(4, 1)),
                                      QItemSelectionModel::ClearAndSelect);
        key(&grid, Qt::Key_Delete);
        QCOMPARE(stops[3].Fares[0], int16_t(0));
        QCOMPARE(stops[4].Fares[1], int16_t(0));
        // One undo brings both corners back, so clearing a selection is a single step however many
        // cells it covers.
        key(&grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stops[3].Fares[0], int16_t(220));
        QCOMPARE(stops[4].Fares[1], int16_t(220));
        key(&grid, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(stops[3].Fares[0], int16_t(0));
    }

    void fareGrid_copyPaste_badCellsNamed_columnsShownOnDemand()
    {
        DialogSeam::Guard guard;
        MsgBox::beginTestMode();
        RouteWindow w;
        openFresh(w);
        FareGridView& grid = w.farePage().grid();
        // The current cell is set before the selection, because setting it changes what is
        // selected.
        grid.setCurrentIndex(grid.model()->index(3, 0));
        grid.selectionModel()->select(QItemSelection(grid.model()->index(3, 0), grid.model()->index(4, 2)),
                                      QItemSelectionModel::ClearAndSelect);
        key(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("220\t200\t170\n240\t220\t190\n"));

        // A block from a spreadsheet, 20 columns wide, with one bad cell.
        QString block;
        // Column c holds 500 + c, so column 19 must end as 519; column 3 holds text that is no
        // fare.
        for (int c = 0; c < 20; ++c)
            block +=
                (c ? QStringLiteral("\t") : QString()) + (c == 3 ? QStringLiteral("abc") : QString::number(500 + c));
        QApplication::clipboard()->setText(block + u'\n');
        grid.setCurrentIndex(grid.model()->index(10, 0));
        grid.selectionModel()->select(grid.model()->index(10, 0), QItemSelectionModel::ClearAndSelect);
        key(&grid, Qt::Key_V, Qt::ControlModifier);
        const FareStop& stop = w.document().stops()[10];
        QCOMPARE(stop.Fares[0], int16_t(500));
        QCOMPARE(stop.Fares[3], int16_t(280)); // the bad cell left as it was
        QCOMPARE(stop.Fares[19], int16_t(519));
        // The paste reaches column index 19, so the grid must now show 20 columns.
        QCOMPARE(w.farePage().model().shownColumns(), 20);
        // The position is counted from 1 within the pasted block: row 1, column 4, although the
        // cell lies in the grid's row 11.
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("1 行 4 列「abc」")));
    }

    void shadingAndFallingFares_inTheGrid()
    {
        DialogSeam::Guard guard;
        RouteWindow w;
        openFresh(w);
        FareGridModel& model = w.farePage().model();
        QVERIFY(model.isShaded(0, 0)); // stop 1 issues ticket 1: nobody holds it yet
        QVERIFY(model.isShaded(3, 3)); // ticket 4 is issued at stop 4
        QVERIFY(!model.isShaded(3, 2));
        QVERIFY(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
        // The demo route has no falling fare, so the one found below comes from the edit.
        QCOMPARE(model.fallingCount(), 0);
        // With ticket 1 the stop before costs 270, so 100 here is a fall. The edit goes to the
        // document directly and the model has to follow.
        w.document().setFares({{6, 0, 100}}, QStringLiteral("入力"));
        QVERIFY(model.isFalling(6, 0));
        QVERIFY(model.data(model.index(6, 0), Qt::ToolTipRole).toString().contains(QStringLiteral("安い")));
    }

    void stopNames_theDisplayCannotShow_marked()
    {
        DialogSeam::Guard guard;
        RouteWindow w;
        openFresh(w);
        StopsPage& page = w.stopsPage();
        QAbstractItemModel* model = page.table().model();
        // The name is accepted and only marked; the refusal comes when the route is saved.
        QVERIFY(model->setData(model->index(1, StopsModel::Name), QStringLiteral("駅前🚌"), Qt::EditRole));
        QVERIFY(model->data(model->index(1, StopsModel::Name), Qt::BackgroundRole).isValid());
        QVERIFY(
            model->data(model->index(1, StopsModel::Name), Qt::ToolTipRole).toString().contains(QStringLiteral("🚌")));
        QVERIFY(!model->data(model->index(2, StopsModel::Name), Qt::BackgroundRole).isValid());
        // Saving refuses it and says why; the file stays as it was.
        const QByteArray before = [&] {
            QFile f(m_route);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        MsgBox::beginTestMode();
        QVERIFY(!w.save());
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(MsgBox::shown().first().text.contains(QStringLiteral("運賃表示器の文字")));
        QFile f(m_route);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void unsavedChanges_askedBeforeTheyAreLost()
    {
        DialogSeam::Guard guard;
        MsgBox::beginTestMode();
        RouteWindow w;
        openFresh(w);
        w.document().setStopName(0, QStringLiteral("始発"));
        // The answer has to be set beforehand, since close() asks its question and acts on the
        // answer before it returns.
        MsgBox::setNextAnswer(MsgBox::Answer::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().first().buttons, MsgBox::Buttons::YesNoCancel);
        QVERIFY(w.isVisible());
        // "はい" saves, then the window closes.
        MsgBox::setNextAnswer(MsgBox::Answer::Yes);
        QVERIFY(w.close());
        // A second window reads the file afresh, which proves the name reached the disk and not
        // just the first window's memory.
        RouteWindow again;
        QVERIFY(again.openFile(m_route));
        QCOMPARE(again.document().stops()[0].Name, QStringLiteral("始発"));
    }
};

// Widgets, focus and the clipboard need a full application, unlike the tests that run without a
// GUI.
QTEST_MAIN(TestRouteWindow)
#include "test_route_window.moc"
