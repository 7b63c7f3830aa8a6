// SPDX-License-Identifier: MIT
#include "controls/degit_glyphs.h"

#include "controls/degit.h"
#include "platform/gui/fonts.h"
#include "platform/gui/ole_color.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <vector>

namespace DegitGlyphs {

namespace {

// The outlines are taken at a large size and scaled onto the cell, so every size is fitted exactly.
constexpr int kOutlinePixelSize = 100;
// Any text may be set as the value; keep what one set holds small.
constexpr qsizetype kMaxLitGlyphs = 64;

const QString& faceName(int16_t style)
{
    static const QString a = QStringLiteral("Q_DegitA");
    static const QString b = QStringLiteral("Q_DegitB");
    static const QString c = QStringLiteral("Q_DegitC");
    switch (style) {
    case 1:
        return b;
    case 2:
        return c;
    default:
        return a;
    }
}

} // namespace

QSize deviceSize(const QSize& logical, qreal scale)
{
    return {qMax(1, qRound(logical.width() * scale)), qMax(1, qRound(logical.height() * scale))};
}

Set::Set(const Key& key) : m_key(key)
{
    m_font = QFont(Fonts::family(faceName(key.style)));
    m_font.setPixelSize(kOutlinePixelSize);
    m_font.setBold(key.bold);
    m_font.setStyleStrategy(QFont::PreferOutline);
    // The seven-segment faces light every segment with "8"; the fourteen-segment face needs its
    // all-segments glyph, as "8" leaves out the diagonals that its "0" uses.
    const QChar unlitChar = key.style == 2 ? QLatin1Char('~') : QLatin1Char('8');
    QPainterPath ref;
    ref.addText(0, 0, m_font, QString(unlitChar));
    m_box = ref.boundingRect();
    if (m_box.width() < 1 || m_box.height() < 1)
        m_box = QRectF(0, -kOutlinePixelSize, kOutlinePixelSize * 0.6, kOutlinePixelSize);
    // The unlit pattern is the same glyph image in the base colour.
    const QImage all = render(unlitChar);
    m_unlit = QImage(all.size(), QImage::Format_ARGB32_Premultiplied);
    m_unlit.fill(Qt::transparent);
    QPainter p(&m_unlit);
    p.drawImage(0, 0, all);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(m_unlit.rect(), OleColor::toQColor(key.base));
}

const QImage& Set::lit(QChar c)
{
    auto it = m_lit.constFind(c);
    if (it != m_lit.cend())
        return *it;
    if (m_lit.size() >= kMaxLitGlyphs)
        m_lit.clear();
    return *m_lit.insert(c, render(c));
}

QImage Set::render(QChar c) const
{
    const qreal scale = m_key.scale;
    const QSize cell = DegitLayout::cellSize(m_key.size);
    QImage img(deviceSize(cell, scale), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (!c.isSpace()) {
        QPainterPath path;
        path.addText(0, 0, m_font, QString(c));
        // Every glyph goes through the same mapping as the unlit pattern, so its segments land on the
        // pattern's segments; one pixel is left free around the pattern so cells stay apart.
        const QRectF target(scale, scale, (cell.width() - 2) * scale, (cell.height() - 2) * scale);
        QTransform t;
        t.translate(target.x(), target.y());
        t.scale(target.width() / m_box.width(), target.height() / m_box.height());
        t.translate(-m_box.x(), -m_box.y());
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t);
        p.fillPath(path, OleColor::toQColor(m_key.fore));
    }
    return img;
}

std::shared_ptr<Set> shared(const Key& key)
{
    static std::vector<std::weak_ptr<Set>> sets;
    std::erase_if(sets, [](const std::weak_ptr<Set>& s) { return s.expired(); });
    for (const std::weak_ptr<Set>& s : sets) {
        std::shared_ptr<Set> held = s.lock();
        if (held->key() == key)
            return held;
    }
    auto made = std::make_shared<Set>(key);
    sets.push_back(made);
    return made;
}

} // namespace DegitGlyphs
