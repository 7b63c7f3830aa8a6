// SPDX-License-Identifier: MIT
#include "platform/gui/form_builder.h"

namespace FormBuilder {

// Forms the keys under which a form's controls are stored and enters each control under its key
// once.
QString controlKey(QStringView name, int index)
{
    if (index < 0)
        return name.toString();
    return name.toString() + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

TableError::TableError(const QString& what) : std::logic_error(what.toStdString()) {}

void Controls::add(const QString& key, QWidget* control)
{
    // QHash::insert would silently replace the earlier control, and lookups would then find the
    // wrong one.
    if (m_controls.contains(key))
        throw TableError(QStringLiteral("%1 is in the table twice").arg(key));
    control->setObjectName(key);
    m_controls.insert(key, control);
}

} // namespace FormBuilder
