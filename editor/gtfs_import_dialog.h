// SPDX-License-Identifier: MIT
// GTFS-JPから取り込み: read a feed (with progress when it takes a while), list its route patterns
// and convert the one picked.
#pragma once

#include "editor/gtfs_import.h"

#include <QDialog>

#include <optional>

class QLabel;
class QTableWidget;

class GtfsImportDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GtfsImportDialog)

public:
    explicit GtfsImportDialog(QWidget* parent = nullptr);

    /// Reads the feed at `path`, showing progress after half a second; false (and the reason shown
    /// in the dialog) when it cannot be read or the user stops it.
    bool loadFeed(const QString& path);
    const GtfsImport::Feed* feed() const { return m_feed ? &*m_feed : nullptr; }

    /// The route made from the chosen pattern, once the dialog is accepted.
    const GtfsImport::Route& route() const { return m_route; }
    void selectPattern(int index);

private:
    void chooseZip();
    void chooseFolder();
    void importChosen();

    std::optional<GtfsImport::Feed> m_feed;
    GtfsImport::Route m_route;
    QLabel* m_source = nullptr;
    QTableWidget* m_table = nullptr;
};
