// SPDX-License-Identifier: MIT
// frmCtl "集中操作盤", the driver's control panel: route and section entry on digit lists or a
// keypad, "リセット", stepping, "表示消去", the announcement buttons, the backlight switch, the
// scroll sliders, "深夜料金", the options and version buttons, and the close request.
#pragma once

#include "core/panel_widening.h"
#include "platform/gui/form_builder.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class Backlight;
class DigitList;
class DisplayCycle;
class Form1;
class OptionsPort;
class PanelButton;
class PanelFrame;
class PictureBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class RouteSetting;
struct RouteState;
class SoundPort;

namespace mdlQ_Tape {
class Tape;
}

/// Thrown after the program's end was confirmed at the end of a blocking wait, so the work that the
/// wait interrupted does not go on. The panel's handlers catch it.
struct ProgramEnding
{
};

/// What the panel asks of the object that owns the windows.
class PanelHost
{
public:
    virtual ~PanelHost() = default;
    /// Shows the options dialog modally; returns when it is closed.
    virtual void showOptions() = 0;
    /// True while a blocking wait runs (the lamp test's hold, a synchronous sound).
    virtual bool inWait() const = 0;
    /// Keeps a close request that came during a wait, to be answered when the wait has ended.
    virtual void deferClose() = 0;
    /// Answers a kept close request, if any; true when the program is ending.
    virtual bool answerDeferredClose() = 0;
    /// The close sequence after the user confirmed: blank the name, the window shape, the sound
    /// channels, the speech engine, the settings file, the end.
    virtual void shutdown() = 0;
};

/// Everything the panel works with, handed over by the owner once all exist.
struct PanelLinks
{
    Form1& form;
    RouteState& route;
    RouteSetting& routeSetting;
    DisplayCycle& displayCycle;
    Backlight& backlight;
    mdlQ_Tape::Tape& tape;
    const OptionsPort& options;
    SoundPort& sound;
    PanelHost& host;
};

class frmCtl : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCtl)

public:
    /// Client width with the ticket preview hidden and shown (5385 and 9000 twips with the border).
    static constexpr int kNarrowWidth = 353;
    static constexpr int kWideWidth = 594;
    static constexpr int kHeight = 173;

    explicit frmCtl(QWidget* parent = nullptr);
    ~frmCtl() override;

    void attach(const PanelLinks& links);

    // The controls, by their given names and indexes.
    PanelFrame& Frame1(int i) { return *FormBuilder::element(m_Frame1, i); }
    const PanelFrame& Frame1(int i) const { return *FormBuilder::element(m_Frame1, i); }
    QLabel& Label5() { return *m_Label5; }
    const QLabel& Label5() const { return *m_Label5; }
    QLabel& Label6() { return *m_Label6; }
    const QLabel& Label6() const { return *m_Label6; }
    QLabel& Label7() { return *m_Label7; }
    const QLabel& Label7() const { return *m_Label7; }
    DigitList& List2(int i) { return *FormBuilder::element(m_List2, i); }
    const DigitList& List2(int i) const { return *FormBuilder::element(m_List2, i); }
    DigitList& List3(int i) { return *FormBuilder::element(m_List3, i); }
    const DigitList& List3(int i) const { return *FormBuilder::element(m_List3, i); }
    PictureBox& Picture1() { return *m_Picture1; }
    const PictureBox& Picture1() const { return *m_Picture1; }
    PanelButton& Command1(int i) { return *FormBuilder::element(m_Command1, i); }
    const PanelButton& Command1(int i) const { return *FormBuilder::element(m_Command1, i); }
    QLabel& Label9() { return *m_Label9; }
    const QLabel& Label9() const { return *m_Label9; }
    QLabel& Label2(int i) { return *FormBuilder::element(m_Label2, i); }
    const QLabel& Label2(int i) const { return *FormBuilder::element(m_Label2, i); }
    PanelButton& CommandButton1(int i) { return *FormBuilder::element(m_CommandButton1, i); }
    const PanelButton& CommandButton1(int i) const { return *FormBuilder::element(m_CommandButton1, i); }
    PanelButton& Check1() { return *m_Check1; }
    const PanelButton& Check1() const { return *m_Check1; }
    PanelButton& Command2(int i) { return *FormBuilder::element(m_Command2, i); }
    const PanelButton& Command2(int i) const { return *FormBuilder::element(m_Command2, i); }
    PanelFrame& grpQ_Tape() { return *m_grpQ_Tape; }
    const PanelFrame& grpQ_Tape() const { return *m_grpQ_Tape; }
    PanelButton& cmdTapeBack() { return *m_cmdTapeBack; }
    const PanelButton& cmdTapeBack() const { return *m_cmdTapeBack; }
    PanelButton& cmdTapeNext() { return *m_cmdTapeNext; }
    const PanelButton& cmdTapeNext() const { return *m_cmdTapeNext; }
    PanelButton& cmdTapeStop() { return *m_cmdTapeStop; }
    const PanelButton& cmdTapeStop() const { return *m_cmdTapeStop; }
    PanelButton& cmdTapeSet() { return *m_cmdTapeSet; }
    const PanelButton& cmdTapeSet() const { return *m_cmdTapeSet; }
    PanelFrame& Frame2() { return *m_Frame2; }
    const PanelFrame& Frame2() const { return *m_Frame2; }
    PanelButton& Option4(int i) { return *FormBuilder::element(m_Option4, i); }
    const PanelButton& Option4(int i) const { return *FormBuilder::element(m_Option4, i); }
    PanelFrame& Frame6() { return *m_Frame6; }
    const PanelFrame& Frame6() const { return *m_Frame6; }
    QLabel& Label3(int i) { return *FormBuilder::element(m_Label3, i); }
    const QLabel& Label3(int i) const { return *FormBuilder::element(m_Label3, i); }
    QLabel& Label1(int i) { return *FormBuilder::element(m_Label1, i); }
    const QLabel& Label1(int i) const { return *FormBuilder::element(m_Label1, i); }
    QScrollBar& HScroll1(int i) { return *FormBuilder::element(m_HScroll1, i); }
    const QScrollBar& HScroll1(int i) const { return *FormBuilder::element(m_HScroll1, i); }
    QCheckBox& Check2() { return *m_Check2; }
    const QCheckBox& Check2() const { return *m_Check2; }
    PanelButton& Command4() { return *m_Command4; }
    const PanelButton& Command4() const { return *m_Command4; }
    PanelButton& Command8() { return *m_Command8; }
    const PanelButton& Command8() const { return *m_Command8; }
    PanelButton& Check4() { return *m_Check4; }
    const PanelButton& Check4() const { return *m_Check4; }
    QLabel& Label4() { return *m_Label4; }
    const QLabel& Label4() const { return *m_Label4; }
    PictureBox& picSeirikenPrev() { return *m_picSeirikenPrev; }
    const PictureBox& picSeirikenPrev() const { return *m_picSeirikenPrev; }
    QComboBox& Combo1() { return *m_Combo1; }
    const QComboBox& Combo1() const { return *m_Combo1; }

    /// 0: the list frame was last sent back (the keypad is in front); 1: the keypad frame was.
    int16_t EntryMode() const { return m_entryMode; }
    /// −1: keypad digits go to the route display; 0: to the section display.
    int16_t KeypadTarget() const { return m_keypadTarget; }

    // Handlers, called by the controls and directly.
    /// The panel's load: the main window's caption, the rounded keys. The speech engine comes after
    /// the panel's first paint (AppWindows::completeStartup).
    void Form_Load();
    /// The close question; on Yes the close sequence runs. True when the program is ending.
    bool QueryUnload();
    void Frame1_DblClick(int index);
    void List2_Click(int index);
    void List3_Click(int index);
    void CommandButton1_Click(int index);
    void HScroll1_Change(int index);
    void Command1_Click(int index);
    void Command2_Click(int index);
    void Check1_Click();
    void Check4_Click();
    void Option4_Click(int index);
    void Command4_Click();
    void Command8_Click();
    void cmdTapeNext_Click();
    void cmdTapeBack_Click();
    void cmdTapeStop_Click();
    void cmdTapeSet_Click();
    /// Puts one stop on the display.
    void DispData(int16_t n);

    /// "データ送り"/"データ戻し" as the linked announcements press them: the step alone, inside
    /// the announcement button's own handler.
    void stepFromTape(int index);

    /// What "送り" (1) and "戻し" (0) would speak: the words of the next or the previous
    /// announcement; empty where there is none to step to. Their tooltips show it.
    QString tapeStepText(int direction) const;

    /// The version box's text for a year, each line ending in CR LF.
    static QString versionText(int year);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void wireControls();
    void centreSeparator();
    /// Runs a handler; a program end confirmed inside it ends it, and a close request kept during
    /// one of its waits is answered when it returns.
    template <typename Work> void guarded(Work&& work);
    bool attached() const { return m_links.has_value(); }

    std::optional<PanelLinks> m_links;
    bool m_ending = false;
    int16_t m_entryMode = 0;
    int16_t m_keypadTarget = 0;
    PanelWidening m_widening;

    std::array<PanelFrame*, 2> m_Frame1{};
    QLabel* m_Label5 = nullptr;
    QLabel* m_Label6 = nullptr;
    QLabel* m_Label7 = nullptr;
    std::array<DigitList*, 5> m_List2{};
    std::array<DigitList*, 3> m_List3{};
    PictureBox* m_Picture1 = nullptr;
    std::array<PanelButton*, 2> m_Command1{};
    QLabel* m_Label9 = nullptr;
    std::array<QLabel*, 3> m_Label2{};
    std::array<PanelButton*, 12> m_CommandButton1{};
    PanelButton* m_Check1 = nullptr;
    std::array<PanelButton*, 2> m_Command2{};
    PanelFrame* m_grpQ_Tape = nullptr;
    PanelButton* m_cmdTapeBack = nullptr;
    PanelButton* m_cmdTapeNext = nullptr;
    PanelButton* m_cmdTapeStop = nullptr;
    PanelButton* m_cmdTapeSet = nullptr;
    PanelFrame* m_Frame2 = nullptr;
    std::array<PanelButton*, 3> m_Option4{};
    PanelFrame* m_Frame6 = nullptr;
    std::array<QLabel*, 2> m_Label3{};
    std::array<QLabel*, 2> m_Label1{};
    std::array<QScrollBar*, 2> m_HScroll1{};
    QCheckBox* m_Check2 = nullptr;
    PanelButton* m_Command4 = nullptr;
    PanelButton* m_Command8 = nullptr;
    PanelButton* m_Check4 = nullptr;
    QLabel* m_Label4 = nullptr;
    PictureBox* m_picSeirikenPrev = nullptr;
    QComboBox* m_Combo1 = nullptr;
};
