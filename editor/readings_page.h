// SPDX-License-Identifier: MIT
// The よみ page: how written forms are said (表記, よみ), heard with and without their reading.
#pragma once

#include <QWidget>

class QTableView;
class RouteDocument;
class SpeechPlayer;

class ReadingsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadingsPage)

public:
    ReadingsPage(RouteDocument& doc, SpeechPlayer& speech, QWidget* parent = nullptr);

Q_SIGNALS:
    void notice(const QString& text);

private:
    void addLine();
    void removeLine();
    void play(bool withReading);
    int currentRow() const;

    RouteDocument& m_doc;
    SpeechPlayer& m_speech;
    QTableView* m_table = nullptr;
};
