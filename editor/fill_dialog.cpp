// SPDX-License-Identifier: MIT
#include "editor/fill_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>

// Asks for the numbers of a fare fill and hands them back through base(), step() and unit(). The
// kind given at construction decides the form: Distance adds the step box and the unit buttons,
// while Flat leaves those pointers null, which the getters test for. The getters read the live
// widgets, so the dialog must still exist when they are called.
FillDialog::FillDialog(Kind kind, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(kind == Flat ? QStringLiteral("均一運賃") : QStringLiteral("距離制運賃"));
    auto* form = new QFormLayout(this);
    m_base = new QSpinBox(this);
    // The upper limit is the largest int16_t, so the cast in base() never changes the value.
    m_base->setRange(0, 32767);
    m_base->setSingleStep(10);
    m_base->setValue(kind == Flat ? 200 : 170);
    m_base->setSuffix(QStringLiteral(" 円"));
    form->addRow(kind == Flat ? QStringLiteral("運賃:") : QStringLiteral("初乗り運賃:"), m_base);
    if (kind == Distance) {
        m_step = new QDoubleSpinBox(this);
        m_step->setRange(0, 10000);
        m_step->setDecimals(1);
        m_step->setValue(20);
        m_step->setSuffix(QStringLiteral(" 円"));
        form->addRow(QStringLiteral("加算額:"), m_step);
        auto* units = new QHBoxLayout;
        m_perStop = new QRadioButton(QStringLiteral("停留所ごと"), this);
        auto* perTicket = new QRadioButton(QStringLiteral("整理券番号ごと"), this);
        // Both buttons have this dialog as parent, so Qt makes them exclusive and unit() needs to
        // look at this one only.
        m_perStop->setChecked(true);
        units->addWidget(m_perStop);
        units->addWidget(perTicket);
        form->addRow(QStringLiteral("加算の単位:"), units);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int16_t FillDialog::base() const
{
    return static_cast<int16_t>(m_base->value());
}

double FillDialog::step() const
{
    return m_step ? m_step->value() : 0.0;
}

FareTools::DistanceUnit FillDialog::unit() const
{
    return m_perStop && !m_perStop->isChecked() ? FareTools::DistanceUnit::Ticket : FareTools::DistanceUnit::Stop;
}
