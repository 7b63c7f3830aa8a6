// SPDX-License-Identifier: MIT
// frmOption, the options dialog: the one live store of every option. Other parts read its controls
// at the moment they need an option; the settings file copies them to disk and back. Its only way
// out is "OK", which applies the options (SetProp) and hides it.
#pragma once

#include "platform/base/runtime_error.h"
#include "platform/base/support_lib.h"
#include "platform/gui/form_builder.h"
#include "settings/options_controls.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class Q_Degit;

/// The dialog's rules that need no widgets.
namespace OptionsLogic {

/// The twelve numbering styles of Combo2, in order: "1,2,3... 18 （既定の表示）", "0,1,2... 17", …
QStringList seiriStyleItems();
/// "1" … "n".
QStringList numberItems(int n);
/// A fixed date as Label10 shows it: the year in decimal, "/", two-digit month, "/", two-digit day.
QString fixedDateText(int year, int month, int day);
/// The fixed date of a date record (year at byte 0, month at 2, day at 6).
QString fixedDateText(const DateRecord& record);
/// The folder to open for a folder text: only an existing directory, never a file, and nothing for
/// an empty text.
std::optional<QUrl> folderUrl(const QString& text);

/// A list the load handler fills, and selects the first entry of.
struct LoadedList
{
    QString name;
    int index;
    QStringList items;
};
/// The load handler's lists, in its order: Combo4(0) … (3) the 18 cells, Combo1 and Combo4(4) the
/// 150 fare columns, Combo2 the twelve numbering styles.
QList<LoadedList> loadedLists();
/// The fixed date the load handler shows: today's.
QString loadedFixedDate();

/// The file filters of the picture and sound pickers, NUL-separated pairs.
QString panelPictureFilter();
QString soundFilter();

} // namespace OptionsLogic

class frmOption : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmOption)

public:
    using CheckBox = OptionControls::CheckBox;
    using OptionButton = OptionControls::OptionButton;
    using PushOption = OptionControls::PushOption;
    using DropDownList = OptionControls::DropDownList;
    using ColorButton = OptionControls::ColorButton;

    /// When the dialog gets its classic style and the captions that do not fit their boxes at our
    /// face a smaller one: while it is built, or later (fitCaptionsNow()), which takes that work out
    /// of the way of a start.
    enum class CaptionFitting
    {
        WhileBuilding,
        Later
    };

    /// Builds every control with its design value and runs the load handler. The owner should be
    /// the window that shows the dialog, so it stays off the taskbar and above that window. Qt
    /// passes a window's disabled state on to its child windows: an owner disabled while the dialog
    /// is shown disables the dialog and its "OK" with it.
    explicit frmOption(QWidget* parent = nullptr, CaptionFitting fitting = CaptionFitting::WhileBuilding);
    ~frmOption() override;

    // --- public procedures -------------------------------------------------------------------

    /// Applies every option to the display. The window integration supplies it (it writes the main
    /// display and the panel); until it does, SetProp does nothing.
    void SetProp();
    void setSetProp(std::function<void()> setProp);

    /// Fills Combo2 with its twelve numbering styles and selects the first.
    void AddComboItem();
    /// Lets the user choose a folder; the empty text when cancelled. `strDefPath` is not used.
    QString GetPathString(const QString& strDefPath);
    /// Lets the user choose a new colour for a colour button; a cancel keeps the old one.
    void GetBtnColor(ColorButton& objBtn);

    /// The 17 custom colours handed to every colour pick (kept in the settings file).
    const CustomColors& customColors() const { return m_customColors; }
    void setCustomColors(const CustomColors& colors) { m_customColors = colors; }

    // --- event handlers (also run by the controls themselves) ---------------------------------

    void Option1_Click(int index);
    void Option5_Click(int index);
    void Option3_Click(int index);
    void Check1_Click();
    void Check3_Click(int index);
    void chkUseSeiriPrev_Click();
    void Command3_Click(int index);
    void Command10_Click(int index);
    void Command5_Click(int index);
    void Command8_Click(int index);
    void Command9_Click(int index);
    void Command6_Click(int index);
    void cmdSelectSound_Click(int index);
    void Command7_Click();
    void Command4_Click();

    // --- controls, by their names and indexes --------------------------------------------------
    // Reading a value: CheckBox::Value() (0/1), OptionButton::Value(), DropDownList::ListIndex(),
    // ColorButton::BackColor(), QLineEdit::text(), QLabel::text(). Writing one in code runs the
    // control's handler exactly when the value changes, as a click does.

    // Page selector, pages, "OK".
    PushOption& Option1(int i) { return *FormBuilder::element(m_Option1, i); }
    const PushOption& Option1(int i) const { return *FormBuilder::element(m_Option1, i); }
    QGroupBox& Frame1(int i) { return *FormBuilder::element(m_Frame1, i); }
    const QGroupBox& Frame1(int i) const { return *FormBuilder::element(m_Frame1, i); }
    QPushButton& Command4() { return *m_Command4; }
    const QPushButton& Command4() const { return *m_Command4; }

    // Page 0: data folders.
    QLabel& Label3(int i) { return *FormBuilder::element(m_Label3, i); }
    const QLabel& Label3(int i) const { return *FormBuilder::element(m_Label3, i); }
    QLineEdit& Text2(int i) { return *FormBuilder::element(m_Text2, i); }
    const QLineEdit& Text2(int i) const { return *FormBuilder::element(m_Text2, i); }
    QPushButton& Command3(int i) { return *FormBuilder::element(m_Command3, i); }
    const QPushButton& Command3(int i) const { return *FormBuilder::element(m_Command3, i); }
    QPushButton& Command10(int i) { return *FormBuilder::element(m_Command10, i); }
    const QPushButton& Command10(int i) const { return *FormBuilder::element(m_Command10, i); }

    // Page 1: ticket-number labels and panel pictures.
    CheckBox& Check1() { return *m_Check1; }
    const CheckBox& Check1() const { return *m_Check1; }
    QGroupBox& Frame3() { return *m_Frame3; }
    const QGroupBox& Frame3() const { return *m_Frame3; }
    QLabel& Label15() { return *m_Label15; }
    const QLabel& Label15() const { return *m_Label15; }
    QLabel& Label4(int i) { return *FormBuilder::element(m_Label4, i); }
    const QLabel& Label4(int i) const { return *FormBuilder::element(m_Label4, i); }
    ColorButton& Command5(int i) { return *FormBuilder::element(m_Command5, i); }
    const ColorButton& Command5(int i) const { return *FormBuilder::element(m_Command5, i); }
    DropDownList& Combo2() { return *m_Combo2; }
    const DropDownList& Combo2() const { return *m_Combo2; }
    CheckBox& Check2() { return *m_Check2; }
    const CheckBox& Check2() const { return *m_Check2; }
    QGroupBox& Frame4() { return *m_Frame4; }
    const QGroupBox& Frame4() const { return *m_Frame4; }
    OptionButton& Option3(int i) { return *FormBuilder::element(m_Option3, i); }
    const OptionButton& Option3(int i) const { return *FormBuilder::element(m_Option3, i); }
    QGroupBox& Frame6(int i) { return *FormBuilder::element(m_Frame6, i); }
    const QGroupBox& Frame6(int i) const { return *FormBuilder::element(m_Frame6, i); }
    QLineEdit& txtSelectPanel(int i) { return *FormBuilder::element(m_txtSelectPanel, i); }
    const QLineEdit& txtSelectPanel(int i) const { return *FormBuilder::element(m_txtSelectPanel, i); }
    QPushButton& Command6(int i) { return *FormBuilder::element(m_Command6, i); }
    const QPushButton& Command6(int i) const { return *FormBuilder::element(m_Command6, i); }
    QLabel& Label12() { return *m_Label12; }
    const QLabel& Label12() const { return *m_Label12; }
    QLabel& Label5(int i) { return *FormBuilder::element(m_Label5, i); }
    const QLabel& Label5(int i) const { return *FormBuilder::element(m_Label5, i); }

    // Page 2: digit colours and information digits.
    QGroupBox& Frame5(int i) { return *FormBuilder::element(m_Frame5, i); }
    const QGroupBox& Frame5(int i) const { return *FormBuilder::element(m_Frame5, i); }
    QLabel& Label6(int i) { return *FormBuilder::element(m_Label6, i); }
    const QLabel& Label6(int i) const { return *FormBuilder::element(m_Label6, i); }
    ColorButton& Command8(int i) { return *FormBuilder::element(m_Command8, i); }
    const ColorButton& Command8(int i) const { return *FormBuilder::element(m_Command8, i); }
    Q_Degit& Q_Degit1() { return *m_Q_Degit1; }
    const Q_Degit& Q_Degit1() const { return *m_Q_Degit1; }
    CheckBox& Check3(int i) { return *FormBuilder::element(m_Check3, i); }
    const CheckBox& Check3(int i) const { return *FormBuilder::element(m_Check3, i); }
    DropDownList& Combo4(int i) { return *FormBuilder::element(m_Combo4, i); }
    const DropDownList& Combo4(int i) const { return *FormBuilder::element(m_Combo4, i); }
    QLabel& Label7() { return *m_Label7; }
    const QLabel& Label7() const { return *m_Label7; }

    // Page 3: stop-name display.
    QGroupBox& Frame11() { return *m_Frame11; }
    const QGroupBox& Frame11() const { return *m_Frame11; }
    QGroupBox& Frame12() { return *m_Frame12; }
    const QGroupBox& Frame12() const { return *m_Frame12; }
    QLabel& Label8(int i) { return *FormBuilder::element(m_Label8, i); }
    const QLabel& Label8(int i) const { return *FormBuilder::element(m_Label8, i); }
    ColorButton& Command9(int i) { return *FormBuilder::element(m_Command9, i); }
    const ColorButton& Command9(int i) const { return *FormBuilder::element(m_Command9, i); }
    QLabel& Label9() { return *m_Label9; }
    const QLabel& Label9() const { return *m_Label9; }
    DropDownList& Combo3() { return *m_Combo3; }
    const DropDownList& Combo3() const { return *m_Combo3; }
    CheckBox& Check4() { return *m_Check4; }
    const CheckBox& Check4() const { return *m_Check4; }
    QLabel& Label17() { return *m_Label17; }
    const QLabel& Label17() const { return *m_Label17; }
    DropDownList& Combo6() { return *m_Combo6; }
    const DropDownList& Combo6() const { return *m_Combo6; }
    QLabel& Label16() { return *m_Label16; }
    const QLabel& Label16() const { return *m_Label16; }
    DropDownList& Combo5() { return *m_Combo5; }
    const DropDownList& Combo5() const { return *m_Combo5; }
    CheckBox& Check5() { return *m_Check5; }
    const CheckBox& Check5() const { return *m_Check5; }

    // Page 4: sounds.
    QLabel& Label1(int i) { return *FormBuilder::element(m_Label1, i); }
    const QLabel& Label1(int i) const { return *FormBuilder::element(m_Label1, i); }
    QLineEdit& txtSelectSound(int i) { return *FormBuilder::element(m_txtSelectSound, i); }
    const QLineEdit& txtSelectSound(int i) const { return *FormBuilder::element(m_txtSelectSound, i); }
    QPushButton& cmdSelectSound(int i) { return *FormBuilder::element(m_cmdSelectSound, i); }
    const QPushButton& cmdSelectSound(int i) const { return *FormBuilder::element(m_cmdSelectSound, i); }
    PushOption& Option5(int i) { return *FormBuilder::element(m_Option5, i); }
    const PushOption& Option5(int i) const { return *FormBuilder::element(m_Option5, i); }
    QGroupBox& Frame2(int i) { return *FormBuilder::element(m_Frame2, i); }
    const QGroupBox& Frame2(int i) const { return *FormBuilder::element(m_Frame2, i); }
    QGroupBox& Frame8() { return *m_Frame8; }
    const QGroupBox& Frame8() const { return *m_Frame8; }
    QGroupBox& Frame9() { return *m_Frame9; }
    const QGroupBox& Frame9() const { return *m_Frame9; }
    OptionButton& Option6(int i) { return *FormBuilder::element(m_Option6, i); }
    const OptionButton& Option6(int i) const { return *FormBuilder::element(m_Option6, i); }
    OptionButton& Option7(int i) { return *FormBuilder::element(m_Option7, i); }
    const OptionButton& Option7(int i) const { return *FormBuilder::element(m_Option7, i); }
    OptionButton& Option2(int i) { return *FormBuilder::element(m_Option2, i); }
    const OptionButton& Option2(int i) const { return *FormBuilder::element(m_Option2, i); }
    DropDownList& Combo1() { return *m_Combo1; }
    const DropDownList& Combo1() const { return *m_Combo1; }

    // Page 5: ticket preview.
    CheckBox& chkUseSeiriPrev() { return *m_chkUseSeiriPrev; }
    const CheckBox& chkUseSeiriPrev() const { return *m_chkUseSeiriPrev; }
    QGroupBox& Frame10() { return *m_Frame10; }
    const QGroupBox& Frame10() const { return *m_Frame10; }
    QLabel& Label2() { return *m_Label2; }
    const QLabel& Label2() const { return *m_Label2; }
    QLineEdit& txtSeiriPlgDir() { return *m_txtSeiriPlgDir; }
    const QLineEdit& txtSeiriPlgDir() const { return *m_txtSeiriPlgDir; }
    QPushButton& Command1() { return *m_Command1; }
    const QPushButton& Command1() const { return *m_Command1; }
    QPushButton& Command11() { return *m_Command11; }
    const QPushButton& Command11() const { return *m_Command11; }
    QLabel& Label11() { return *m_Label11; }
    const QLabel& Label11() const { return *m_Label11; }
    QListWidget& List1() { return *m_List1; }
    const QListWidget& List1() const { return *m_List1; }
    QLabel& Label13() { return *m_Label13; }
    const QLabel& Label13() const { return *m_Label13; }
    QPlainTextEdit& txtPlginComment() { return *m_txtPlginComment; }
    const QPlainTextEdit& txtPlginComment() const { return *m_txtPlginComment; }
    QGroupBox& Frame7() { return *m_Frame7; }
    const QGroupBox& Frame7() const { return *m_Frame7; }
    OptionButton& Option4(int i) { return *FormBuilder::element(m_Option4, i); }
    const OptionButton& Option4(int i) const { return *FormBuilder::element(m_Option4, i); }
    QLabel& Label14() { return *m_Label14; }
    const QLabel& Label14() const { return *m_Label14; }
    QLabel& Label10() { return *m_Label10; }
    const QLabel& Label10() const { return *m_Label10; }
    QPushButton& Command7() { return *m_Command7; }
    const QPushButton& Command7() const { return *m_Command7; }

    /// Gives the dialog its classic style and fits the captions to their boxes as the dialog was
    /// designed (by the texts it was built with), once; later calls do nothing. Showing the dialog
    /// does it too. Only the look changes: no option's value.
    void fitCaptionsNow();
    bool captionsFitted() const { return m_captionsFitted; }

    /// Any control by its key ("Check3(4)", "Frame10"); nullptr for an unknown key.
    QWidget* control(const QString& key) const;

    // --- test seam -----------------------------------------------------------------------------

    /// Replaces the desktop's opening of a folder (QDesktopServices::openUrl); an empty function or
    /// DialogSeam::resetAll() restores it.
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);

public Q_SLOTS:
    /// There is no cancel: Esc and the window's close leave the dialog open.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void bindControls();
    void connectHandlers();
    void Form_Load();
    void bringToFront(std::span<QGroupBox* const> frames, int index);

    std::function<void()> m_setProp;
    CustomColors m_customColors{};
    bool m_captionsFitted = false;
    /// The labels' texts as built, which their faces are fitted to (the load handler and the
    /// settings change some of them).
    QHash<QLabel*, QString> m_builtLabelTexts;

    std::array<PushOption*, 6> m_Option1{};
    std::array<QGroupBox*, 6> m_Frame1{};
    QPushButton* m_Command4 = nullptr;

    std::array<QLabel*, 2> m_Label3{};
    std::array<QLineEdit*, 2> m_Text2{};
    std::array<QPushButton*, 2> m_Command3{};
    std::array<QPushButton*, 2> m_Command10{};

    CheckBox* m_Check1 = nullptr;
    QGroupBox* m_Frame3 = nullptr;
    QLabel* m_Label15 = nullptr;
    std::array<QLabel*, 6> m_Label4{};
    std::array<ColorButton*, 3> m_Command5{};
    DropDownList* m_Combo2 = nullptr;
    CheckBox* m_Check2 = nullptr;
    QGroupBox* m_Frame4 = nullptr;
    std::array<OptionButton*, 8> m_Option3{};
    std::array<QGroupBox*, 3> m_Frame6{};
    std::array<QLineEdit*, 3> m_txtSelectPanel{};
    std::array<QPushButton*, 3> m_Command6{};
    QLabel* m_Label12 = nullptr;
    std::array<QLabel*, 2> m_Label5{};

    std::array<QGroupBox*, 2> m_Frame5{};
    std::array<QLabel*, 4> m_Label6{};
    std::array<ColorButton*, 3> m_Command8{};
    Q_Degit* m_Q_Degit1 = nullptr;
    std::array<CheckBox*, 5> m_Check3{};
    std::array<DropDownList*, 5> m_Combo4{};
    QLabel* m_Label7 = nullptr;

    QGroupBox* m_Frame11 = nullptr;
    QGroupBox* m_Frame12 = nullptr;
    std::array<QLabel*, 3> m_Label8{};
    std::array<ColorButton*, 3> m_Command9{};
    QLabel* m_Label9 = nullptr;
    DropDownList* m_Combo3 = nullptr;
    CheckBox* m_Check4 = nullptr;
    QLabel* m_Label17 = nullptr;
    DropDownList* m_Combo6 = nullptr;
    QLabel* m_Label16 = nullptr;
    DropDownList* m_Combo5 = nullptr;
    CheckBox* m_Check5 = nullptr;

    std::array<QLabel*, 12> m_Label1{};
    std::array<QLineEdit*, 11> m_txtSelectSound{};
    std::array<QPushButton*, 11> m_cmdSelectSound{};
    std::array<PushOption*, 2> m_Option5{};
    std::array<QGroupBox*, 2> m_Frame2{};
    QGroupBox* m_Frame8 = nullptr;
    QGroupBox* m_Frame9 = nullptr;
    std::array<OptionButton*, 2> m_Option6{};
    std::array<OptionButton*, 2> m_Option7{};
    std::array<OptionButton*, 4> m_Option2{};
    DropDownList* m_Combo1 = nullptr;

    CheckBox* m_chkUseSeiriPrev = nullptr;
    QGroupBox* m_Frame10 = nullptr;
    QLabel* m_Label2 = nullptr;
    QLineEdit* m_txtSeiriPlgDir = nullptr;
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command11 = nullptr;
    QLabel* m_Label11 = nullptr;
    QListWidget* m_List1 = nullptr;
    QLabel* m_Label13 = nullptr;
    QPlainTextEdit* m_txtPlginComment = nullptr;
    QGroupBox* m_Frame7 = nullptr;
    std::array<OptionButton*, 3> m_Option4{};
    QLabel* m_Label14 = nullptr;
    QLabel* m_Label10 = nullptr;
    QPushButton* m_Command7 = nullptr;

    FormBuilder::Controls m_controls{this};
};
