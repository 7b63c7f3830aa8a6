// SPDX-License-Identifier: MIT
// The fare grid as a spreadsheet is worked: typing replaces the cell, Enter moves down and Tab
// right (with or without an open editor), Delete clears the selection, copy and paste go as
// tab-separated text.
#pragma once

#include <QTableView>

class RouteDocument;
class FareGridModel;

class FareGridView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FareGridView)

public:
    FareGridView(RouteDocument& doc, FareGridModel& model, QWidget* parent = nullptr);

    /// The selected cells' bounding rectangle (x columns, y rows); the current cell when none.
    QRect selectedArea() const;

    void copySelection();
    /// Pastes the clipboard's text at the selection's top-left cell.
    void paste();
    void paste(const QString& text);
    void clearSelection();

Q_SIGNALS:
    /// Something the user should read in the status bar (bad cells of a paste, a bad fare typed).
    void notice(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void step(int rows, int columns);

    RouteDocument& m_doc;
    FareGridModel& m_model;
};
