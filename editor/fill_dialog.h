// SPDX-License-Identifier: MIT
// The fill tools' question: a flat fare, or a base fare with a step per stop or per ticket number.
#pragma once

#include "editor/fare_tools.h"

#include <QDialog>

class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

class FillDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FillDialog)

public:
    enum Kind
    {
        Flat,
        Distance
    };
    explicit FillDialog(Kind kind, QWidget* parent = nullptr);

    int16_t base() const;
    double step() const;
    FareTools::DistanceUnit unit() const;

private:
    QSpinBox* m_base = nullptr;
    QDoubleSpinBox* m_step = nullptr;
    QRadioButton* m_perStop = nullptr;
};
