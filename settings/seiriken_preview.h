// SPDX-License-Identifier: MIT
// The ticket preview: the options page "整理券プレビュー" (choosing, describing and clearing the
// ticket plug-in, SetPlgin) and the panel's copy menu over the preview picture. It works on the
// dialog's public controls and on the panel widgets it is handed, so neither window depends on it.
#pragma once

#include "platform/base/support_lib.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QPoint;
class QWidget;
class frmOption;

/// The page's rules that need no widgets.
namespace SeirikenPreviewLogic {

/// The lines of List1 for a plug-in's record: six, or ten when it prints a barcode.
QStringList propertyLines(const PlgInfo& info);

/// The plug-in chooser's filter: "整理券プラグイン(*.4SP)" / "*.4SP".
QString pluginFilter();

} // namespace SeirikenPreviewLogic

/// The handlers of the page "整理券プレビュー" of frmOption.
class SeirikenPreview : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SeirikenPreview)

public:
    /// Connects the dialog's Command1 ("...") and Command11 (clear). The dialog must outlive this.
    explicit SeirikenPreview(frmOption& option, QObject* parent = nullptr);
    /// Without the dialog yet: SetPlgin fills the panel's parts now and the page once the dialog is
    /// attached.
    explicit SeirikenPreview(QObject* parent = nullptr);
    ~SeirikenPreview() override;

    /// The dialog, built now: its buttons are connected and its page shows the plug-in read last.
    /// The dialog must outlive this.
    void attach(frmOption& option);

    /// The panel's preview box (frmCtl.picSeirikenPrev), which SetPlgin sizes to the ticket, and its
    /// company list (frmCtl.Combo1), which the chooser clears and SetPlgin fills. Either may be null.
    void setPanel(QWidget* picSeirikenPrev, QComboBox* combo1);

    /// Reads the plug-in and fills the page (once there is one) and the panel's parts: 2 when it was
    /// read, 0 when the path is empty or the file is not a plug-in (then nothing changes). Shows no
    /// message: the settings file calls it at startup with the stored path.
    int32_t SetPlgin(const QString& path);

    /// "...": lets the user choose a plug-in file. A cancelled chooser changes nothing and shows
    /// nothing; a file that is not a plug-in shows "プラグインロードエラー" and changes nothing.
    void Command1_Click();
    /// The cross: forgets the plug-in on the page (path, properties, remarks).
    void Command11_Click();

    /// The box "プラグインロードエラー" for a file that is not a plug-in (a folder, a FIFO or a
    /// device included); `path`, when given, is named on a line of its own (at startup, where no
    /// chooser says which file it was).
    static void showLoadError(QWidget* owner, const QString& path = {});

private:
    /// The page's properties and remarks of the plug-in at `path`.
    void fillPage(const QString& path, const PlgInfo& info);

    frmOption* m_option = nullptr;
    /// A plug-in read before the dialog was attached, for its page.
    QString m_pendingPage;
    QPointer<QWidget> m_picSeirikenPrev;
    QPointer<QComboBox> m_combo1;
};

/// The panel's hidden menu MnuHide with its one item MnuHideCopy "コピー(&C)": a press of the right
/// button on the preview box pops it up; the item puts the preview picture on the clipboard.
class SeirikenCopyMenu : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SeirikenCopyMenu)

public:
    /// `picture` gives the box's persistent image at the moment of copying.
    SeirikenCopyMenu(QWidget* picSeirikenPrev, std::function<QImage()> picture, QObject* parent = nullptr);
    ~SeirikenCopyMenu() override;

    QMenu* MnuHide() { return m_menu.get(); }
    const QMenu* MnuHide() const { return m_menu.get(); }
    QAction* MnuHideCopy() { return m_copy; }
    const QAction* MnuHideCopy() const { return m_copy; }

    /// The mouse-down handler of picSeirikenPrev; `position` is in the box's coordinates.
    void picSeirikenPrev_MouseDown(Qt::MouseButton button, const QPoint& position);
    /// Clears the clipboard and puts the picture on it; a box never drawn on gives a white picture.
    void MnuHideCopy_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_box;
    std::function<QImage()> m_picture;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_copy = nullptr;
};
