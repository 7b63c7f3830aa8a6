// SPDX-License-Identifier: MIT
// The page "整理券プレビュー" and the preview's copy menu.
#include "settings/seiriken_preview.h"

#include <utility>

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/pickers.h"
#include "platform/plugin/plugin_entries.h"
#include "settings/options.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace SeirikenPreviewLogic {

// Builds five capability lines, four more when CanBarcode is 1, and the company line last: 5 + 1 =
// 6, or 5 + 4 + 1 = 10. The flags count as set only when exactly 1; another nonzero value reads as
// 不可.
QStringList propertyLines(const PlgInfo& info)
{
    const auto can = [](bool yes) { return yes ? u"---> 可能"_s : u"---> 不可"_s; };
    QStringList lines{
        u"日付の印字 "_s + can(info.CanDate == 1),        u"時刻の印字 "_s + can(info.CanTime == 1),
        u"系統番号の印字 "_s + can(info.CanRouteNo == 1), u"停名の印字 "_s + can(info.CanStopName == 1),
        u"バーコード印字 "_s + can(info.CanBarcode == 1),
    };
    // The barcode figures are shown only here, so a record without barcodes never lists its count
    // or ranges. With RouteMax 500 the third line ends in "1 ～ 500". A route mode other than 1
    // gets the second wording.
    if (info.CanBarcode == 1) {
        lines.append(u"バーコード本数 ---> "_s + QString::number(info.BarcodeCount));
        lines.append(u"バーコード系統方式 "_s +
                     (info.BarcodeRouteMode == 1 ? u"---> 連番式"_s : u"---> 系統番号＋往復フラグ"_s));
        lines.append(u"設定可能な系統範囲 "_s + u"---> 1 ～ "_s + QString::number(info.RouteMax));
        lines.append(u"停留所認識範囲 ---> "_s + QString::number(info.StopFrom) + u" ～ "_s +
                     QString::number(info.StopTo));
    }
    lines.append(u"社名切り替え:"_s + can(info.CorpCount >= 1));
    return lines;
}

QString pluginFilter()
{
    return Pickers::filterText(QList<Pickers::FilterPair>{{u"整理券プラグイン(*.4SP)"_s, u"*.4SP"_s}});
}

} // namespace SeirikenPreviewLogic

// --- the options page ----------------------------------------------------------------------------

SeirikenPreview::SeirikenPreview(frmOption& option, QObject* parent) : QObject(parent)
{
    attach(option);
}

SeirikenPreview::SeirikenPreview(QObject* parent) : QObject(parent) {}

SeirikenPreview::~SeirikenPreview() = default;

// Only the first call has an effect; a second would connect the buttons twice and run each handler
// twice per click.
void SeirikenPreview::attach(frmOption& option)
{
    if (m_option)
        return;
    m_option = &option;
    connect(&option.Command1(), &QPushButton::clicked, this, &SeirikenPreview::Command1_Click);
    connect(&option.Command11(), &QPushButton::clicked, this, &SeirikenPreview::Command11_Click);
    PlgInfo info{};
    // Only the path was kept, so the record is read again here. The exchange empties m_pendingPage
    // whether or not that read succeeds, and on failure the page is left unfilled.
    if (const QString path = std::exchange(m_pendingPage, QString()); !path.isEmpty() && KX4_GetPlgInfo(path, info) != 0)
        fillPage(path, info);
}

// Only stores the pointers: a plug-in read before this call does not reach these widgets until
// SetPlgin runs again. As QPointers they turn null if the panel is destroyed first.
void SeirikenPreview::setPanel(QWidget* picSeirikenPrev, QComboBox* combo1)
{
    m_picSeirikenPrev = picSeirikenPrev;
    m_combo1 = combo1;
}

// Needs m_option set; SetPlgin tests it before calling, and attach assigns it first.
void SeirikenPreview::fillPage(const QString& path, const PlgInfo& info)
{
    KX4_SetPlgComment(path, &m_option->txtPlginComment());
    QListWidget& list = m_option->List1();
    list.clear();
    list.addItems(SeirikenPreviewLogic::propertyLines(info));
}

// Both failure returns come before the first change, which is what keeps page and panel intact for
// a bad file. The path box is not written here; Command1_Click does that after a success.
int32_t SeirikenPreview::SetPlgin(const QString& path)
{
    if (path.isEmpty())
        return 0;
    PlgInfo info{};
    if (KX4_GetPlgInfo(path, info) == 0)
        return 0;
    // Without a dialog the path waits for attach. A later call overwrites it, so the last plug-in
    // read wins.
    if (m_option)
        fillPage(path, info);
    else
        m_pendingPage = path;
    if (m_picSeirikenPrev)
        m_picSeirikenPrev->resize(info.Width, info.Height);
    // The list is not emptied here. A caller that switches plug-ins clears it first, as
    // Command1_Click does, and with CorpCount 0 it then stays empty.
    if (info.CorpCount >= 1 && m_combo1)
        KX4_SetCorpAddList(path, m_combo1);
    return 2;
}

void SeirikenPreview::Command1_Click()
{
    const QString path =
        Kx3FileDlg(m_option, 0, SeirikenPreviewLogic::pluginFilter(), QString(), u"プラグインの選択"_s);
    // A cancelled chooser is no choice: the plug-in stays as it was, without a word.
    if (path.isEmpty())
        return;
    // The company list belongs to the plug-in in use, so it is cleared only for one that is taken.
    PlgInfo probe{};
    // Reading the record into a throwaway first tells whether the file is a plug-in before the
    // company list is cleared; SetPlgin then reads it again for its own use.
    bool taken = KX4_GetPlgInfo(path, probe) != 0;
    if (taken) {
        if (m_combo1)
            m_combo1->clear();
        taken = SetPlgin(path) != 0;
    }
    if (taken) {
        // The path is shown only once the plug-in has been taken, so after a refused file the box
        // still names the previous one.
        m_option->txtSeiriPlgDir().setText(path);
        return;
    }
    showLoadError(m_option);
}

void SeirikenPreview::showLoadError(QWidget* owner, const QString& path)
{
    QString text = u"指定したファイルはプラグインでないか、内容が不正です"_s;
    if (!path.isEmpty())
        text += u"\r\n"_s + QDir::toNativeSeparators(path);
    MsgBox::show({owner, text, u"プラグインロードエラー"_s, MsgBox::Icon::Critical, MsgBox::Buttons::Ok});
}

// Empties the page's three controls only; the panel's preview box keeps its size and the company
// list its entries.
void SeirikenPreview::Command11_Click()
{
    m_option->txtSeiriPlgDir().clear();
    m_option->List1().clear();
    m_option->txtPlginComment().clear();
}

// --- the panel's copy menu -------------------------------------------------------------------------

SeirikenCopyMenu::SeirikenCopyMenu(QWidget* picSeirikenPrev, std::function<QImage()> picture, QObject* parent)
    : QObject(parent), m_box(picSeirikenPrev), m_picture(std::move(picture)), m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(u"MnuHide"_s);
    m_copy = m_menu->addAction(u"コピー(&C)"_s);
    m_copy->setObjectName(u"MnuHideCopy"_s);
    connect(m_copy, &QAction::triggered, this, &SeirikenCopyMenu::MnuHideCopy_Click);
    // The filter lets this object see the box's mouse presses without a subclass of the widget.
    if (m_box)
        m_box->installEventFilter(this);
}

SeirikenCopyMenu::~SeirikenCopyMenu()
{
    if (m_box)
        m_box->removeEventFilter(this);
}

// popup() returns at once, so nothing is copied here; the copy happens later, when the action's
// triggered signal reaches MnuHideCopy_Click. The position is converted because popup() expects
// screen coordinates.
void SeirikenCopyMenu::picSeirikenPrev_MouseDown(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::RightButton || !m_box)
        return;
    // popup() rather than exec(): the menu runs in the program's own event loop, never a nested one.
    m_menu->popup(m_box->mapToGlobal(position));
}

void SeirikenCopyMenu::MnuHideCopy_Click()
{
    QImage picture = m_picture ? m_picture() : QImage();
    if (picture.isNull()) {
        // A QImage with a zero side is null, so each side is raised to at least one pixel: a 0 ×
        // 40 box gives a 1 × 40 white picture. A box that no longer exists gives 1 × 1.
        const QSize size = m_box ? m_box->size().expandedTo(QSize(1, 1)) : QSize(1, 1);
        picture = QImage(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picture);
}

// The press is observed, not consumed: the base class returns false, so the box still handles the
// event itself.
bool SeirikenCopyMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        picSeirikenPrev_MouseDown(mouse->button(), mouse->position().toPoint());
    }
    return QObject::eventFilter(watched, event);
}
