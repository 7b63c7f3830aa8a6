// SPDX-License-Identifier: MIT
// How a fare cell is painted: its background (selection, shading, warning) and its number,
// right-aligned, from a cache of laid-out texts, so that a full grid paints in a few milliseconds.
#pragma once

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class FareCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FareCellDelegate)

public:
    explicit FareCellDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QStaticText& text(const QString& s, const QFont& font) const;

    mutable QHash<QString, QStaticText> m_texts;
    mutable QFont m_font;
};
