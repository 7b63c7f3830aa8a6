// SPDX-License-Identifier: MIT
// One stop as the fare display shows it: the stop name on the real dot display and the 18 fare
// cells on the real segment digits under their ticket numbers, placed as on the display.
#pragma once

#include "core/fare_table.h"

#include <QWidget>

#include <array>

class ChimeiCtl_DX;
class Q_Degit;
class QLabel;

class DisplayPreview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DisplayPreview)

public:
    explicit DisplayPreview(QWidget* parent = nullptr);

    /// Shows `stop`, the `row`-th of its route (0-based: the first stop never has the lead-in).
    void showStop(const FareStop& stop, int row);
    /// The "次は" lead-in: 0 none, 1 with a smaller "は", 2 both the same size.
    void setLeadInMode(int mode);
    int leadInMode() const { return m_leadIn; }
    void clear();

    ChimeiCtl_DX& chimei() { return *m_chimei; }
    Q_Degit& degit(int cell) { return *m_degit.at(cell - 1); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChimeiCtl_DX* m_chimei = nullptr;
    std::array<Q_Degit*, 18> m_degit{};
    std::array<QLabel*, 18> m_label{};
    int m_leadIn = 1;
    QString m_shownName;
    int m_shownRow = -1;
};
