// SPDX-License-Identifier: MIT
// Building a form from one table of controls: each row names its control and its container, the
// builder makes the rows in order and hands the controls back by name with a checked cast. A name
// that is not in the table, or a control of another kind, is a fault in the table: it throws at
// once, in every build, rather than make a stray top-level window or a null control.
#pragma once

#include "platform/base/runtime_error.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <array>
#include <cstddef>
#include <stdexcept>

namespace FormBuilder {

/// "Check3(4)", or the bare name for a control outside an array (index −1); also its object name.
QString controlKey(QStringView name, int index);

/// Thrown for a fault in a form's table.
class TableError : public std::logic_error
{
public:
    explicit TableError(const QString& what);
};

/// The controls made so far, by key.
class Controls
{
public:
    explicit Controls(QWidget* form) : m_form(form) {}

    /// Makes every row in order: `make(row, container)` returns the new control, whose key and object
    /// name then come from the row. Rows name their control by `name`/`index` and their container
    /// by `parent`/`parentIndex` (an empty parent: the form itself).
    template <typename Rows, typename Make> void build(const Rows& rows, Make&& make)
    {
        for (const auto& row : rows) {
            QWidget* container = row.parent.isEmpty() ? m_form : find(controlKey(row.parent, row.parentIndex));
            if (container == nullptr)
                throw TableError(QStringLiteral("no container %1 for %2")
                                     .arg(controlKey(row.parent, row.parentIndex), controlKey(row.name, row.index)));
            add(controlKey(row.name, row.index), make(row, container));
        }
    }

    /// The control of a key as a T.
    template <typename T> T* get(QStringView name, int index) const
    {
        const QString key = controlKey(name, index);
        T* control = qobject_cast<T*>(find(key));
        if (control == nullptr)
            throw TableError(
                find(key)
                    ? QStringLiteral("%1 is not a %2").arg(key, QLatin1StringView(T::staticMetaObject.className()))
                    : QStringLiteral("no control %1").arg(key));
        return control;
    }

    /// One control by its name (and index, for one element of an array).
    template <typename T> void bind(T*& member, QStringView name, int index = -1) const
    {
        member = get<T>(name, index);
    }

    /// A control array's elements 0 … N − 1; an index the table leaves out stays null, but an array
    /// with no element at all is a misspelt name.
    template <typename T, size_t N> void bindArray(std::array<T*, N>& array, QStringView name) const
    {
        bool any = false;
        for (size_t i = 0; i < N; ++i) {
            array[i] = find(controlKey(name, static_cast<int>(i))) ? get<T>(name, static_cast<int>(i)) : nullptr;
            any = any || array[i] != nullptr;
        }
        if (!any)
            throw TableError(QStringLiteral("no control array %1").arg(name));
    }

    QWidget* find(const QString& key) const { return m_controls.value(key); }
    const QHash<QString, QWidget*>& all() const { return m_controls; }

private:
    void add(const QString& key, QWidget* control);

    QWidget* m_form;
    QHash<QString, QWidget*> m_controls;
};

/// Control array element i of a form; a missing element is a subscript failure (RuntimeError 9).
template <typename T, size_t N> T* element(const std::array<T*, N>& array, int i)
{
    if (i < 0 || static_cast<size_t>(i) >= N || array[static_cast<size_t>(i)] == nullptr)
        throw RuntimeError(ErrorCode::SubscriptOutOfRange);
    return array[static_cast<size_t>(i)];
}

} // namespace FormBuilder
