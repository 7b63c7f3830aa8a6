// SPDX-License-Identifier: MIT
// The operator panel: built from one table of controls, then wired to its handlers.
#include "core/operator_panel.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/backlight.h"
#include "core/display_cycle.h"
#include "core/main_window.h"
#include "core/panel_artwork.h"
#include "core/panel_controls.h"
#include "core/ports.h"
#include "core/route_setting.h"
#include "platform/base/program_name.h"
#include "platform/dialogs/dialog_entries.h"
#include "platform/dialogs/message_box.h"
#include "platform/gui/fonts.h"
#include "platform/gui/form_builder.h"
#include "sound/tape.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

#include <vector>

namespace {

using PanelGeometry::px;

// Builds the operator panel from a table of rows and passes what the operator does on to the rest
// of the program. Each row becomes a widget, is placed and bound to a member by name and index,
// and only then do signals reach the handlers. The handlers keep the panel's own state, such as
// keypad target, entry mode and width, and reach the display, sound, tape and route objects
// through the links given to attach(). Work that may meet the program's end or a postponed close
// request runs inside guarded().
enum class Kind
{
    Frame,
    Label,
    List,
    Picture,
    Button,
    Latch,
    Option,
    CheckBox,
    ScrollBar,
    Combo
};

// Bits joined with | in a row's flags. Border is read for labels only, while Disabled is applied
// to a control of whatever kind after it has been made.
enum Flag : unsigned
{
    None = 0,
    Transparent = 1u << 0, ///< a label without a background of its own
    Border = 1u << 1,      ///< a single sunken border
    Disabled = 1u << 2,    ///< disabled at design
};

// Lies outside the 0x00BBGGRR range, so that black, which is 0, can still be asked for as a real
// colour.
constexpr int32_t kDefault = -1;

/// One control of the panel: name and index, kind, container (parent), caption, place and size in twips
/// (relative to the container), colours (0x00BBGGRR, kDefault to keep the kind's own), font.
struct Row
{
    QString name;
    int index;
    Kind kind;
    QString parent;
    int parentIndex;
    QString caption;
    // A height of 0 lets the control take its preferred height, as Combo1 does with 3000 × 0. With
    // the width 0 as well, as for Label4, it takes its whole preferred size.
    int x, y, w, h;
    int32_t fore = kDefault;
    int32_t back = kDefault;
    // Empty keeps the font the control has from the panel; points and bold are then not read.
    QString face = QString();
    qreal points = 0;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    unsigned flags = None;
};

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;
// The bytes run blue, green, red: 0x00FFFF is full green and full red, hence yellow, and 0x0080FF
// is full red with half green, hence orange.
constexpr int32_t kYellow = 0x00FFFF;
constexpr int32_t kOrange = 0x0080FF;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The rows are made once, at the first call, and shared after that. A frame's row stands before
// the rows of the controls inside it, and places inside a frame count from the frame's own corner.
const std::vector<Row>& controlTable()
{
    static const std::vector<Row> rows = [] {
        const QString frame1 = QStringLiteral("Frame1");
        const QString none;
        std::vector<Row> t{
            // The list entry.
            {frame1, 0, Kind::Frame, none, 0, none, 30, -60, 1995, 2625, kWhite, kBlack},
            {QStringLiteral("Label5"), 0, Kind::Label, frame1, 0, QStringLiteral("系統設定"), 225, 255, 1530, 375,
             kWhite, kDefault, kPGothic, 14.25, false, kCentre, Transparent},
            {QStringLiteral("Label6"), 0, Kind::Label, frame1, 0, QStringLiteral("系　統"), 240, 705, 705, 240, kWhite,
             kBlack, none, 0, false, kCentre},
            {QStringLiteral("Label7"), 0, Kind::Label, frame1, 0, QStringLiteral("区間"), 1425, 705, 360, 240, kWhite,
             kBlack},
        };
        // The lists overlap on purpose of the numbers: their left edges are 90, 285, 480, 675 and
        // 870, but each is 465 wide. What stays visible depends on which one lies in front, so the
        // order of these rows matters.
        for (int i = 0; i < 5; ++i)
            t.push_back({QStringLiteral("List2"), i, Kind::List, frame1, 0, none, 90 + 195 * i, 915, 465, 315, kDefault,
                         kDefault, kGothic, 12.75});
        t.push_back(
            {QStringLiteral("Picture1"), 0, Kind::Picture, frame1, 0, none, 1065, 825, 165, 465, kDefault, kBlack});
        for (int i = 0; i < 3; ++i)
            t.push_back({QStringLiteral("List3"), i, Kind::List, frame1, 0, none, 1230 + 240 * i, 915, 225, 315,
                         kDefault, kDefault, kGothic, 12.75});
        t.push_back(
            {QStringLiteral("Command1"), 0, Kind::Button, frame1, 0, QStringLiteral("リセット"), 105, 1455, 1845, 315});

        // The keypad entry, at the same place.
        t.push_back({frame1, 1, Kind::Frame, none, 0, none, 30, -60, 1995, 2625, kWhite, kBlack});
        t.push_back({QStringLiteral("Label9"), 0, Kind::Label, frame1, 1, none, 255, 165, 1545, 330, kDefault, kDefault,
                     none, 0, false, kCentre, Transparent | Border});
        t.push_back({QStringLiteral("Label2"), 0, Kind::Label, frame1, 1, none, 225, 180, 810, 315, kOrange, kDefault,
                     kGothic, 14.25, false, kRight, Transparent});
        t.push_back({QStringLiteral("Label2"), 1, Kind::Label, frame1, 1, QStringLiteral("-"), 1125, 180, 150, 150,
                     kOrange, kBlack, kGothic, 14.25, false, kRight});
        t.push_back({QStringLiteral("Label2"), 2, Kind::Label, frame1, 1, none, 1290, 180, 465, 270, kOrange, kDefault,
                     kGothic, 14.25, false, kRight, Transparent});
        // Keypad grid: the key at each left edge and top.
        const int lefts[3] = {330, 810, 1290};
        const int tops[4] = {570, 975, 1395, 1815};
        // A digit key has its digit as index; 10 and 11 are the keys that choose which number is
        // typed. The third column of the last row, for example, gives key 11 at left 1290 and top
        // 1815. CommandButton1_Click relies on these indexes.
        const int keys[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, 10, 11}};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 3; ++c) {
                const int key = keys[r][c];
                if (key <= 9)
                    t.push_back({QStringLiteral("CommandButton1"), key, Kind::Button, frame1, 1, QString::number(key),
                                 lefts[c], tops[r], 450, key == 0 ? 405 : 390, kBlack, 0xE0E0E0, kPGothic, 15.75, true,
                                 kCentre});
                else
                    t.push_back({QStringLiteral("CommandButton1"), key, Kind::Button, frame1, 1,
                                 key == 10 ? QStringLiteral("系統") : QStringLiteral("区間"), lefts[c], tops[r], 450,
                                 390, kBlack, kYellow, kPGothic, 8.25, false, kCentre});
            }
        }
        t.push_back(
            {QStringLiteral("Command1"), 1, Kind::Button, frame1, 1, QStringLiteral("リセット"), 330, 2250, 1380, 315});

        // Display clear and stepping.
        t.push_back({QStringLiteral("Check1"), 0, Kind::Latch, none, 0, QStringLiteral("表示消去"), 2130, 75, 1275, 375,
                     kBlack, PanelButton::kButtonFace, none, 0, false, kCentre, Disabled});
        t.push_back({QStringLiteral("Command2"), 0, Kind::Button, none, 0, QStringLiteral("データ戻し"), 2070, 495, 645,
                     750, kBlack, kYellow, none, 0, false, kCentre, Disabled});
        t.push_back({QStringLiteral("Command2"), 1, Kind::Button, none, 0, QStringLiteral("データ送り"), 2730, 495, 690,
                     750, kBlack, kYellow, none, 0, false, kCentre, Disabled});

        // Announcements.
        const QString tape = QStringLiteral("grpQ_Tape");
        t.push_back({tape, 0, Kind::Frame, none, 0, QStringLiteral("音合使用不可"), 2085, 1260, 1290, 1275, kYellow,
                     0x969696, none, 0, false, kCentre, Disabled});
        // The buttons are disabled themselves, besides their frame. Qt leaves a child that was
        // disabled explicitly as it is when its parent is enabled, so enabling the frame alone
        // does not bring them to life.
        t.push_back({QStringLiteral("cmdTapeBack"), 0, Kind::Button, tape, 0, QStringLiteral("戻し"), 75, 225, 585, 690,
                     kBlack, 0x00C000, none, 0, false, kCentre, Disabled});
        t.push_back({QStringLiteral("cmdTapeNext"), 0, Kind::Button, tape, 0, QStringLiteral("送り"), 660, 225, 570,
                     690, kBlack, 0x00C000, none, 0, false, kCentre, Disabled});
        t.push_back({QStringLiteral("cmdTapeStop"), 0, Kind::Button, tape, 0, QStringLiteral("■"), 75, 930, 585, 300,
                     kBlack, PanelButton::kButtonFace, none, 0, false, kCentre, Disabled});
        t.push_back({QStringLiteral("cmdTapeSet"), 0, Kind::Button, tape, 0, QStringLiteral("調整"), 660, 930, 570, 300,
                     kBlack, PanelButton::kButtonFace, none, 0, false, kCentre, Disabled});

        // Backlight.
        const QString frame2 = QStringLiteral("Frame2");
        t.push_back(
            {frame2, 0, Kind::Frame, none, 0, QStringLiteral("バックライト"), 3465, 60, 1695, 720, kWhite, kBlack});
        t.push_back({QStringLiteral("Option4"), 0, Kind::Option, frame2, 0, QStringLiteral("OFF"), 75, 330, 510, 330,
                     kBlack, PanelButton::kButtonFace, none, 0, false, kCentre});
        t.push_back({QStringLiteral("Option4"), 1, Kind::Option, frame2, 0, QStringLiteral("ON1"), 615, 330, 510, 330,
                     0x0000FF, PanelButton::kButtonFace, none, 0, false, kCentre});
        t.push_back({QStringLiteral("Option4"), 2, Kind::Option, frame2, 0, QStringLiteral("ON2"), 1140, 330, 510, 330,
                     0xFF0000, PanelButton::kButtonFace, none, 0, false, kCentre});

        // Sliders and late-night fares.
        const QString frame6 = QStringLiteral("Frame6");
        t.push_back({frame6, 0, Kind::Frame, none, 0, none, 3450, 780, 1725, 1410, kWhite, kBlack});
        t.push_back({QStringLiteral("Label3"), 0, Kind::Label, frame6, 0, QStringLiteral("ｽｸﾛｰﾙ速度"), 60, 150, 975,
                     210, kWhite, kDefault, none, 0, false, kCentre, Transparent});
        t.push_back({QStringLiteral("Label1"), 0, Kind::Label, frame6, 0, QStringLiteral("1"), 1050, 135, 570, 240,
                     0x80C0FF, kBlack, none, 0, false, kRight, Border});
        t.push_back({QStringLiteral("HScroll1"), 0, Kind::ScrollBar, frame6, 0, none, 120, 405, 1440, 180});
        t.push_back({QStringLiteral("Label3"), 1, Kind::Label, frame6, 0, QStringLiteral("ｽｸﾛｰﾙ間隔"), 60, 645, 960,
                     210, kWhite, kDefault, none, 0, false, kCentre, Transparent});
        t.push_back({QStringLiteral("Label1"), 1, Kind::Label, frame6, 0, QStringLiteral("0"), 1050, 615, 570, 240,
                     0x80C0FF, kBlack, none, 0, false, kRight, Border});
        t.push_back({QStringLiteral("HScroll1"), 1, Kind::ScrollBar, frame6, 0, none, 135, 900, 1410, 180});
        t.push_back({QStringLiteral("Check2"), 0, Kind::CheckBox, frame6, 0, QStringLiteral("深夜料金"), 105, 1125,
                     1515, 270, 0xC0FFFF, 0x800000});

        // Options, version, ticket preview.
        t.push_back({QStringLiteral("Command4"), 0, Kind::Button, none, 0, QStringLiteral("設定..."), 3450, 2250, 840,
                     300, kBlack, PanelButton::kButtonFace, none, 0, false, kCentre});
        t.push_back({QStringLiteral("Command8"), 0, Kind::Button, none, 0, QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), 4290, 2250, 870,
                     300, kBlack, PanelButton::kButtonFace, none, 0, false, kCentre});
        t.push_back({QStringLiteral("Check4"), 0, Kind::Latch, none, 0, QStringLiteral(">>"), 4935, 45, 330, 300,
                     kBlack, PanelButton::kButtonFace, none, 0, false, kCentre});
        // From here on the controls lie to the right of the ">>" latch, in the part of the panel
        // that Check4_Click opens and hides.
        t.push_back({QStringLiteral("Label4"), 0, Kind::Label, none, 0, QStringLiteral("整理券プレビュー"), 5370, 135,
                     0, 0, kWhite, kDefault, none, 0, false, Qt::AlignLeft | Qt::AlignTop, Transparent});
        t.push_back({QStringLiteral("picSeirikenPrev"), 0, Kind::Picture, none, 0, none, 5415, 390, 3300, 1395,
                     kDefault, kWhite});
        t.push_back({QStringLiteral("Combo1"), 0, Kind::Combo, none, 0, none, 5430, 2160, 3000, 0});
        return t;
    }();
    return rows;
}

// Only a label with a back colour of its own and without Transparent fills its background;
// otherwise what lies behind it shows through.
void colourLabel(QLabel& label, const Row& row)
{
    QPalette palette = label.palette();
    if (row.fore != kDefault)
        palette.setColor(QPalette::WindowText, OleColor::toQColor(row.fore));
    if (row.back != kDefault && !(row.flags & Transparent)) {
        palette.setColor(QPalette::Window, OleColor::toQColor(row.back));
        label.setAutoFillBackground(true);
    }
    // The sunken border is drawn with these two roles. They are fixed here so that the edge does
    // not depend on the palette taken over from the black panel.
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    label.setPalette(palette);
}

// Makes the widget for a row with what is particular to its kind. Font, geometry and the disabled
// state are the same for all kinds and follow in buildControls(). The parent owns the result.
QWidget* makeControl(const Row& row, QWidget* parent)
{
    switch (row.kind) {
    case Kind::Frame: {
        auto* frame = new PanelFrame(parent);
        frame->setCaption(row.caption);
        frame->setForeColor(row.fore == kDefault ? kWhite : row.fore);
        frame->setBackColor(row.back == kDefault ? kBlack : row.back);
        return frame;
    }
    case Kind::Label: {
        auto* label = new QLabel(row.caption, parent);
        label->setAlignment(row.align);
        label->setTextFormat(Qt::PlainText);
        if (row.flags & Border) {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setLineWidth(1);
        }
        colourLabel(*label, row);
        return label;
    }
    case Kind::List: {
        auto* list = new DigitList(parent);
        // The digits go in ascending order, so the row number of an entry is also the digit it
        // shows.
        for (int d = 0; d <= 9; ++d)
            list->addItem(QString::number(d));
        return list;
    }
    case Kind::Picture: {
        auto* picture = new PictureBox(parent);
        picture->setBackColor(row.back == kDefault ? kWhite : row.back);
        return picture;
    }
    case Kind::Button:
    case Kind::Latch:
    case Kind::Option: {
        auto* button = new PanelButton(parent);
        button->setText(row.caption);
        // A latch and an option are both checkable and do not differ here; the options become
        // mutually exclusive later, in buildControls().
        button->setCheckable(row.kind != Kind::Button);
        if (row.fore != kDefault)
            button->setForeColor(row.fore);
        if (row.back != kDefault)
            button->setBackColor(row.back);
        return button;
    }
    case Kind::CheckBox: {
        auto* box = new QCheckBox(row.caption, parent);
        QPalette palette = box->palette();
        // The colours are used without a test for kDefault, so the row of a check box has to name
        // both.
        palette.setColor(QPalette::WindowText, OleColor::toQColor(row.fore));
        palette.setColor(QPalette::Window, OleColor::toQColor(row.back));
        palette.setColor(QPalette::Button, OleColor::toQColor(row.back));
        box->setPalette(palette);
        box->setBackgroundRole(QPalette::Window);
        box->setAutoFillBackground(true);
        return box;
    }
    case Kind::ScrollBar:
        return new ClassicScrollBar(Qt::Horizontal, parent);
    case Kind::Combo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        return combo;
    }
    }
    return nullptr;
}

/// The shape of a keypad key: the rounded 26 × 23 inside its 30 × 26 button.
QRegion keyRegion()
{
    // The rectangle covers x 2 … 27 and y 2 … 24. The four points below are therefore its
    // outermost corner pixels, and taking them away rounds the key.
    QRegion region(QRect(2, 2, 26, 23));
    for (const QPoint corner : {QPoint(2, 2), QPoint(27, 2), QPoint(2, 24), QPoint(27, 24)})
        region -= QRegion(QRect(corner, QSize(1, 1)));
    return region;
}

} // namespace

frmCtl::frmCtl(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("集中操作盤"));
    setFixedSize(kNarrowWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    // Set before the controls are made: a control without a face of its own takes this font, and
    // adjustSize() in buildControls() measures its text with it.
    setFont(Fonts::font(kPGothic, 9));
    buildControls();
}

frmCtl::~frmCtl() = default;

// Works in a fixed order: make and place the controls, bind them to the members, set the starting
// values, and connect the handlers last.
void frmCtl::buildControls()
{
    FormBuilder::Controls made(this);
    made.build(controlTable(), [](const Row& row, QWidget* parent) {
        QWidget* control = makeControl(row, parent);
        // The font comes before the geometry, because the preferred size taken for a height of 0
        // depends on it.
        if (!row.face.isEmpty())
            control->setFont(Fonts::font(row.face, row.points, row.bold));
        if (row.w > 0)
            control->setGeometry(px(row.x), px(row.y), px(row.w), px(row.h > 0 ? row.h : 0));
        // adjustSize() changes the width as well, so a width given in the row is put back
        // afterwards. Combo1 ends with its own height and the width of 3000 twips.
        if (row.h == 0) {
            control->adjustSize();
            control->move(px(row.x), px(row.y));
            if (row.w > 0)
                control->resize(px(row.w), control->height());
        }
        if (row.flags & Disabled)
            control->setEnabled(false);
        return control;
    });

    // The members are found by the names and indexes of the table's rows, so a row that is renamed
    // or renumbered needs the same change here.
    made.bindArray(m_Frame1, u"Frame1");
    made.bind(m_Label5, u"Label5", 0);
    made.bind(m_Label6, u"Label6", 0);
    made.bind(m_Label7, u"Label7", 0);
    made.bindArray(m_List2, u"List2");
    made.bindArray(m_List3, u"List3");
    made.bind(m_Picture1, u"Picture1", 0);
    made.bindArray(m_Command1, u"Command1");
    made.bind(m_Label9, u"Label9", 0);
    made.bindArray(m_Label2, u"Label2");
    made.bindArray(m_CommandButton1, u"CommandButton1");
    made.bind(m_Check1, u"Check1", 0);
    made.bindArray(m_Command2, u"Command2");
    made.bind(m_grpQ_Tape, u"grpQ_Tape", 0);
    made.bind(m_cmdTapeBack, u"cmdTapeBack", 0);
    made.bind(m_cmdTapeNext, u"cmdTapeNext", 0);
    made.bind(m_cmdTapeStop, u"cmdTapeStop", 0);
    made.bind(m_cmdTapeSet, u"cmdTapeSet", 0);
    made.bind(m_Frame2, u"Frame2", 0);
    made.bindArray(m_Option4, u"Option4");
    made.bind(m_Frame6, u"Frame6", 0);
    made.bindArray(m_Label3, u"Label3");
    made.bindArray(m_Label1, u"Label1");
    made.bindArray(m_HScroll1, u"HScroll1");
    made.bind(m_Check2, u"Check2", 0);
    made.bind(m_Command4, u"Command4", 0);
    made.bind(m_Command8, u"Command8", 0);
    made.bind(m_Check4, u"Check4", 0);
    made.bind(m_Label4, u"Label4", 0);
    made.bind(m_picSeirikenPrev, u"picSeirikenPrev", 0);
    made.bind(m_Combo1, u"Combo1", 0);

    // The sliders run from their left end to their right end: 2000 … 1 and 3000 … 0. Laid out
    // right to left, the arrows, the track and the thumb all follow the reversed range.
    m_HScroll1[0]->setRange(1, 2000);
    m_HScroll1[0]->setValue(1);
    m_HScroll1[1]->setRange(0, 3000);
    m_HScroll1[1]->setValue(0);
    for (QScrollBar* bar : m_HScroll1)
        bar->setLayoutDirection(Qt::RightToLeft);

    m_Option4[0]->setChecked(true);
    // Auto-exclusive buttons with the same parent act as one group: pressing one releases the
    // other, and a click on the pressed one does not release it. Exactly one backlight state thus
    // stays chosen.
    m_Option4[0]->setAutoExclusive(true);
    m_Option4[1]->setAutoExclusive(true);
    m_Option4[2]->setAutoExclusive(true);
    m_Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));
    centreSeparator();

    // The list entry lies in front at the very first start.
    m_Frame1[0]->raise();
    // Connected last, so that the starting values above call no handler. The slider labels already
    // match them, with the captions "1" and "0" from the table.
    wireControls();
}

void frmCtl::centreSeparator()
{
    // The "-" between route and section stands on the middle of the digits beside it: as high as
    // the digits' labels, with its stroke moved onto the middle of their ink (a font puts a hyphen
    // lower than the digits' middle, and a label one as high as the box would centre the box).
    QLabel& digits = *m_Label2[0];
    QLabel& dash = *m_Label2[1];
    // The glyphs' outlines, not their metrics' boxes: a hyphen's box reaches down to the baseline.
    const auto inkMiddle = [&dash](const QString& text) {
        QPainterPath ink;
        ink.addText(0, 0, dash.font(), text);
        return ink.boundingRect().center().y();
    };
    // Heights count downwards from the baseline, so ink above it has negative values. With the
    // middle of "0" at -6 and that of "-" at -4 the lift is -2, and the dash moves up by two
    // pixels.
    const int lift = qRound(inkMiddle(QStringLiteral("0")) - inkMiddle(QStringLiteral("-")));
    dash.setAlignment(Qt::AlignCenter);
    // As tall as the digits' label it reaches over the sunken border around them: no fill of its own.
    dash.setAutoFillBackground(false);
    dash.setGeometry(dash.x(), digits.y() + lift, dash.width(), digits.height());
}

// The lambdas take the index by value, because the loop variable is gone when the signal arrives.
// List selections, latches and sliders are watched for changes of state, so a change made by code
// runs the same handler as one made by the operator.
void frmCtl::wireControls()
{
    for (int i = 0; i < 2; ++i) {
        m_Frame1[i]->setDoubleClickHandler([this, i] { Frame1_DblClick(i); });
        connect(m_Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(m_Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        connect(m_HScroll1[i], &QScrollBar::valueChanged, this, [this, i] { HScroll1_Change(i); });
    }
    for (int i = 0; i < 5; ++i)
        connect(m_List2[i], &QListWidget::itemSelectionChanged, this, [this, i] { List2_Click(i); });
    for (int i = 0; i < 3; ++i) {
        connect(m_List3[i], &QListWidget::itemSelectionChanged, this, [this, i] { List3_Click(i); });
        // Choosing another option toggles two buttons, the one released and the one pressed. Only
        // the pressed one is passed on, so a change sets the backlight once.
        connect(m_Option4[i], &QPushButton::toggled, this, [this, i](bool on) {
            if (on)
                Option4_Click(i);
        });
    }
    for (int i = 0; i < 12; ++i)
        connect(m_CommandButton1[i], &QPushButton::clicked, this, [this, i] { CommandButton1_Click(i); });
    connect(m_Check1, &QPushButton::toggled, this, &frmCtl::Check1_Click);
    connect(m_Check4, &QPushButton::toggled, this, &frmCtl::Check4_Click);
    connect(m_Command4, &QPushButton::clicked, this, &frmCtl::Command4_Click);
    connect(m_Command8, &QPushButton::clicked, this, &frmCtl::Command8_Click);
    connect(m_cmdTapeNext, &QPushButton::clicked, this, &frmCtl::cmdTapeNext_Click);
    connect(m_cmdTapeBack, &QPushButton::clicked, this, &frmCtl::cmdTapeBack_Click);
    connect(m_cmdTapeStop, &QPushButton::clicked, this, &frmCtl::cmdTapeStop_Click);
    connect(m_cmdTapeSet, &QPushButton::clicked, this, &frmCtl::cmdTapeSet_Click);
    // Their tooltips are asked for when shown: the announcement they would speak then.
    m_cmdTapeNext->installEventFilter(this);
    m_cmdTapeBack->installEventFilter(this);
}

// The text of the entry one step away, without moving the tape: at index 4, direction 1 reads
// entry 5 and direction 0 reads entry 3. It is empty until attach() has been called.
QString frmCtl::tapeStepText(int direction) const
{
    if (!attached())
        return {};
    const mdlQ_Tape::Tape& tape = m_links->tape;
    // Stepping past either end speaks nothing: TapeNext stays on the last entry, TapeBack on the first.
    return tape.GetTapeText(tape.GetTapeIndex() + (direction == 1 ? 1 : -1));
}

// Looks the text up at the moment the tooltip is due, so it follows the tape's current position
// without being updated at each step.
bool frmCtl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && (watched == m_cmdTapeNext || watched == m_cmdTapeBack)) {
        const QString text = tapeStepText(watched == m_cmdTapeNext ? 1 : 0);
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(), text, static_cast<QWidget*>(watched));
        }
        // Reported as handled even when there is no text; otherwise the button would go on to its
        // ordinary tooltip handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The links refer to objects owned elsewhere, such as the display window, which cannot be copied.
// Those objects have to stay alive as long as the panel uses them. A second call replaces the
// earlier links.
void frmCtl::attach(const PanelLinks& links)
{
    m_links.emplace(links);
}

// The year comes in as an argument, so the text does not depend on the clock here; Command8_Click
// passes the current one.
QString frmCtl::versionText(int year)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("機種：") + programName() + crlf + QStringLiteral("バージョン：") +
           QLatin1StringView(KARIO_VERSION) + QStringLiteral("  ServiceRelease 1") + crlf + crlf +
           QStringLiteral("配布：カリオ・シミュレータ・プロジェクト") + crlf +
           QStringLiteral("開発：カリオ・シミュレータ開発チーム 2024-") + QString::number(year) + crlf;
}

// The common frame for handlers whose work may wait or end the program. The work is dropped
// silently before attach() and once the close sequence has begun. Exceptions other than
// ProgramEnding pass through to the caller.
template <typename Work> void frmCtl::guarded(Work&& work)
{
    if (!attached() || m_ending)
        return;
    try {
        work();
    } catch (const ProgramEnding&) {
        // The program is ending, so the handler leaves at once and does not touch the host again.
        return;
    }
    // A close request that came while the work was waiting was only noted by closeEvent(). It is
    // answered here, when the work is done.
    m_links->host.answerDeferredClose();
}

// Has to come after attach(), because the links are used without a test. The one key shape serves
// all twelve keys.
void frmCtl::Form_Load()
{
    m_links->form.setWindowTitle(QStringLiteral("カリオ - 型番:") + programName());
    const QRegion shape = keyRegion();
    for (PanelButton* key : m_CommandButton1)
        key->setMask(shape);
}

void frmCtl::closeEvent(QCloseEvent* event)
{
    // The program ends through the close sequence, never by the window closing by itself.
    event->ignore();
    if (!attached() || m_ending)
        return;
    // Some work is still waiting further up the call stack, and ending the program now would pull
    // its objects away beneath it. The request is kept until guarded() has finished that work.
    if (m_links->host.inWait()) {
        m_links->host.deferClose();
        return;
    }
    QueryUnload();
}

// Returns whether the program is ending. Once the operator has confirmed, a further call returns
// true without asking again; before attach() no question is asked either.
bool frmCtl::QueryUnload()
{
    if (!attached() || m_ending)
        return m_ending;
    const MsgBox::Answer answer =
        MsgBox::show({this, QStringLiteral("カリオを終了しますか？"), QStringLiteral("カリオの終了確認"),
                      MsgBox::Icon::Question, MsgBox::Buttons::YesNo});
    if (answer != MsgBox::Answer::Yes)
        return false;
    // Set before the shutdown, so that handlers called while it runs find the panel ending and do
    // nothing, and a second close request starts no second shutdown.
    m_ending = true;
    m_links->host.shutdown();
    return true;
}

// A double-click puts the frame behind its siblings and so uncovers the other one. The mode is the
// index of the frame sent back: 0 means the keypad is now in front, 1 the lists.
void frmCtl::Frame1_DblClick(int index)
{
    if (index == 0) {
        m_entryMode = 0;
        m_Frame1[0]->lower();
    } else if (index == 1) {
        m_entryMode = 1;
        m_Frame1[1]->lower();
    }
}

// A choice in the lists only makes a sound here; the digit itself stays in the list's selection.
// These lists and the keypad sound by the reset option, the List3 ones by the route-setting
// option.
void frmCtl::List2_Click(int /*index*/)
{
    if (attached())
        m_links->sound.PlaySnd(m_links->options.resetSound(), QStringLiteral("S1"), 0, 0);
}

void frmCtl::List3_Click(int /*index*/)
{
    if (attached())
        m_links->sound.PlaySnd(m_links->options.routeSettingSound(), QStringLiteral("S1"), 0, 0);
}

void frmCtl::CommandButton1_Click(int index)
{
    if (attached())
        m_links->sound.PlaySnd(m_links->options.resetSound(), QStringLiteral("S1"), 0, 0);
    if (index >= 0 && index <= 9) {
        // A target of -1 means the number left of the dash, up to five digits; otherwise it is the
        // one to the right, up to three. Keys 10 and 11 switch the target and empty it, so typing
        // begins afresh.
        QLabel& target = m_keypadTarget == -1 ? Label2(0) : Label2(2);
        const qsizetype limit = m_keypadTarget == -1 ? 5 : 3;
        // A full number ignores further digits: with "123" on the right, a 4 changes nothing,
        // though the key has sounded. Testing for equality is enough because digits are added one
        // at a time.
        if (target.text().size() == limit)
            return;
        target.setText(target.text() + QString::number(index));
    } else if (index == 10) {
        m_keypadTarget = -1;
        Label2(0).clear();
    } else if (index == 11) {
        m_keypadTarget = 0;
        Label2(2).clear();
    }
}

// The label follows its slider even before attach(). After that both values go to the display
// whichever slider moved. The speed fits in 16 bits, as its slider ends at 2000.
void frmCtl::HScroll1_Change(int index)
{
    Label1(index).setText(QString::number(HScroll1(index).value()));
    if (!attached())
        return;
    ChimeiCtl_DX& chimei = m_links->form.ChimeiCtl();
    chimei.setSpeed(static_cast<int16_t>(HScroll1(0).value()));
    chimei.setScrollStartWait(HScroll1(1).value());
}

void frmCtl::Command1_Click(int index)
{
    guarded([&] { m_links->routeSetting.Command1_Click(index); });
}

void frmCtl::Command2_Click(int index)
{
    guarded([&] { m_links->displayCycle.Command2_Click(index); });
}

// Takes the step of Command2_Click without guarded(): a ProgramEnding goes on to the caller, and
// no postponed close request is answered in the middle of the caller's work.
void frmCtl::stepFromTape(int index)
{
    if (attached() && !m_ending)
        m_links->displayCycle.Command2_Click(index);
}

void frmCtl::Check1_Click()
{
    guarded([&] { m_links->displayCycle.Check1_Click(Check1().isChecked()); });
}

void frmCtl::DispData(int16_t n)
{
    guarded([&] { m_links->displayCycle.DispData(n); });
}

void frmCtl::Check4_Click()
{
    if (Check4().isChecked()) {
        // The window manager's frame around the client area widens with it.
        const QRect frame = frameGeometry();
        // Measured before the size changes, as the new frame does not exist yet. If the frame is 8
        // pixels wider than the client area, the wide client area plus these 8 gives the full
        // width to fit on the screen.
        const int frameMargins = frame.width() - width();
        setFixedSize(kWideWidth, kHeight);
        if (const QScreen* on = screen())
            move(m_widening.widen(frame, width() + frameMargins, on->availableGeometry()));
        Check4().setText(QStringLiteral("<<"));
        Check4().setToolTip(QStringLiteral("整理券プレビューを隠します"));
    } else {
        setFixedSize(kNarrowWidth, kHeight);
        // The widening may have moved the panel to keep it on the screen, so the place for the
        // narrow panel is worked out from where it stands now.
        move(m_widening.narrow(pos()));
        Check4().setText(QStringLiteral(">>"));
        Check4().setToolTip(QStringLiteral("整理券プレビューを開きます"));
    }
}

void frmCtl::Option4_Click(int index)
{
    if (attached())
        m_links->backlight.Option4_Click(static_cast<int16_t>(index));
}

void frmCtl::Command4_Click()
{
    if (!attached() || m_ending)
        return;
    Form1& form = m_links->form;
    // Both windows stay disabled while the options are open. A message box about the display then
    // gets the dialog as its owner, since Form1::messageOwner() looks at this state.
    form.setEnabled(false);
    setEnabled(false);
    m_links->host.showOptions();
    form.setEnabled(true);
    setEnabled(true);

    // The stop name again with the options just chosen; a display blanked by "表示消去" stays blank
    // until it is released.
    if (Check1().isChecked())
        return;
    const RouteState& route = m_links->route;
    ChimeiCtl_DX& chimei = form.ChimeiCtl();
    // Cleared first, so the name is set afresh under the new options, and the display stays empty
    // when the current stop is not a valid record.
    chimei.SetChimei(QString());
    if (FareTable::isRecordIndex(route.CurrentStop))
        chimei.SetChimei(route.Table(route.CurrentStop).Name);
}

void frmCtl::Command8_Click()
{
    if (!attached() || m_ending)
        return;
    const QString text = versionText(QDate::currentDate().year());
    Form1& form = m_links->form;
    form.setEnabled(false);
    // The panel is handed to the dialog as its first argument and is not disabled by this handler;
    // only the display is, for as long as the call lasts.
    Call_dlg110(this, 1, text);
    form.setEnabled(true);
}

// Like the other three announcement buttons it runs in guarded(), so a press has no effect before
// attach() or while the program ends, and a close request put off meanwhile is answered
// afterwards.
void frmCtl::cmdTapeNext_Click()
{
    guarded([&] { m_links->tape.cmdTapeNext_Click(); });
}

void frmCtl::cmdTapeBack_Click()
{
    guarded([&] { m_links->tape.cmdTapeBack_Click(); });
}

void frmCtl::cmdTapeStop_Click()
{
    guarded([&] { m_links->tape.cmdTapeStop_Click(); });
}

void frmCtl::cmdTapeSet_Click()
{
    guarded([&] { m_links->tape.cmdTapeSet_Click(); });
}
