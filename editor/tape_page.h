// SPDX-License-Identifier: MIT
// The 放送 page: the announcement lines, made from the stops as the GTFS import makes them, and
// spoken as the simulator speaks them.
#pragma once

#include <QWidget>

class QLabel;
class QTableView;
class RouteDocument;
class SpeechPlayer;

class TapePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapePage)

public:
    TapePage(RouteDocument& doc, SpeechPlayer& speech, QWidget* parent = nullptr);

    /// Replaces the lines by the standard ones for the stops, with `headsign` as the destination.
    void makeFromStops(const QString& headsign);
    void play();

Q_SIGNALS:
    void notice(const QString& text);

private:
    void addLine();
    void removeLine();
    void move(int delta);
    void askAndMake();
    void updateState();
    int currentRow() const;

    RouteDocument& m_doc;
    SpeechPlayer& m_speech;
    QTableView* m_table = nullptr;
    QLabel* m_state = nullptr;
};
