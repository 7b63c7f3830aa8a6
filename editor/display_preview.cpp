// SPDX-License-Identifier: MIT
#include "editor/display_preview.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/panel_artwork.h"
#include "platform/gui/fonts.h"

#include <QLabel>
#include <QPainter>

DisplayPreview::DisplayPreview(QWidget* parent) : QWidget(parent)
{
    using namespace PanelGeometry;
    setFixedSize(kFormSize);
    // Qt does not erase the background before painting with this attribute, so paintEvent has to
    // fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_chimei = new ChimeiCtl_DX(this);
    m_chimei->ReadProperties(
        QVariantMap{{QStringLiteral("backcolor"), 0x404040}, {QStringLiteral("forecolor"), 0x80C0FF}});
    m_chimei->setGeometry(kChimeiRect);
    const QFont numeral = Fonts::font(QStringLiteral("Q_NumC2"), 12);
    for (int i = 1; i <= kCells; ++i) {
        auto* digit = new Q_Degit(this);
        digit->setObjectName(QStringLiteral("Degit(%1)").arg(i));
        digit->ReadProperties(QVariantMap{{QStringLiteral("degitsize"), 2}, {QStringLiteral("degitstyle"), 1}});
        digit->setGeometry(degitRect(i));
        // Cells are numbered from 1 as on the display, the arrays from 0.
        m_degit[i - 1] = digit;
        auto* label = new QLabel(QString::number(i), this);
        label->setGeometry(labelRect(i));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(numeral);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        m_label[i - 1] = label;
    }
}

QSize DisplayPreview::sizeHint() const
{
    return PanelGeometry::kFormSize;
}

void DisplayPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The display's housing: a dark face with the cells' rows framed.
    painter.fillRect(rect(), QColor(0x2B, 0x2B, 0x2E));
    painter.setPen(QColor(0x55, 0x55, 0x5A));
    // A one-pixel outline is drawn one pixel past the rectangle's width and height; without the -1
    // its right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The fares are written on every call, the name only when it or the first-stop state differs.
// Going from row 3 to row 5 with the same name leaves the scroll running, from row 0 to row 5
// starts it again.
void DisplayPreview::showStop(const FareStop& stop, int row)
{
    for (int i = 1; i <= 18; ++i)
        m_degit[i - 1]->setValue(int(stop.Fare(i)));
    // SetChimei starts a scroll anew: only a changed name or lead-in is shown again, so typing a
    // fare does not restart the name's pass.
    if (stop.Name == m_shownName && (row == 0) == (m_shownRow == 0) && m_shownRow >= 0)
        return;
    m_shownName = stop.Name;
    m_shownRow = row;
    // Row 0 has mode 0 only while SetChimei runs; the chosen mode is put back right after it.
    m_chimei->setTsugiwaMode(static_cast<int16_t>(row == 0 ? 0 : m_leadIn));
    m_chimei->SetChimei(stop.Name);
    m_chimei->setTsugiwaMode(static_cast<int16_t>(m_leadIn));
}

void DisplayPreview::setLeadInMode(int mode)
{
    m_leadIn = mode;
    // A negative row defeats the early return in showStop, so the new mode reaches the name at the
    // next showStop. Nothing is redrawn here.
    m_shownRow = -1;
}

void DisplayPreview::clear()
{
    for (Q_Degit* d : m_degit)
        d->ResetDegit(false);
    m_chimei->SetChimei(QString());
    m_shownName.clear();
    // Without this, showing a stop with an empty name next could be taken for already shown.
    m_shownRow = -1;
}
