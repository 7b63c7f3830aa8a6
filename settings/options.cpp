// SPDX-License-Identifier: MIT
// frmOption: building the dialog from its table, the load handler and the handlers of its controls.
#include "settings/options.h"
#include "platform/gui/ole_color.h"

#include "controls/degit.h"
#include "platform/base/twips.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/pickers.h"
#include "platform/gui/fonts.h"
#include "settings/options_layout.h"
#include "settings/options_style.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVariantMap>

#include <utility>

namespace OptionsLogic {

// The twelve entries each name a run of 18 labels: "0,1,2..." ends at 17, and one that starts with
// a text entry ends at 17 when its numbers start at 1, at 18 when they start at 2. An entry's
// position is its list index, so reordering them changes what a kept index selects.
QStringList seiriStyleItems()
{
    struct Style
    {
        QString beginning;
        int last;
    };
    const Style styles[] = {
        {QStringLiteral("1,2,3..."), 18},           {QStringLiteral("0,1,2..."), 17},
        {QStringLiteral("「なし」、1,2..."), 17},   {QStringLiteral("「なし」、2,3..."), 18},
        {QStringLiteral("「無券」、1,2..."), 17},   {QStringLiteral("「無券」、2,3..."), 18},
        {QStringLiteral("「券なし」、1,2..."), 17}, {QStringLiteral("「券なし」、2,3..."), 18},
        {QStringLiteral("「券無し」、1,2..."), 17}, {QStringLiteral("「券無し」、2,3..."), 18},
        {QStringLiteral("(無地)、1,2..."), 17},     {QStringLiteral("(無地)、2,3..."), 18},
    };
    QStringList items;
    for (const Style& style : styles)
        items.append(style.beginning + QLatin1Char(' ') + QString::number(style.last));
    // Added after the loop so that the note follows the number: the first entry reads "1,2,3... 18
    // （既定の表示）".
    items[0] += QStringLiteral(" （既定の表示）");
    return items;
}

// Counts from 1, so the entry at index i shows i + 1: index 0 is "1" and, for 18 items, index 17
// is "18".
QStringList numberItems(int n)
{
    QStringList items;
    items.reserve(n);
    for (int i = 1; i <= n; ++i)
        items.append(QString::number(i));
    return items;
}

QString fixedDateText(int year, int month, int day)
{
    // Month and day are padded with zeros to two digits, the year is left as it is: 2024, 3, 7
    // gives "2024/03/07".
    return QString::number(year) + QLatin1Char('/') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) +
           QLatin1Char('/') + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

QString fixedDateText(const DateRecord& record)
{
    return fixedDateText(record.Year, record.Month, record.Day);
}

// Gives a URL only for a folder that exists at the time of the call; empty text, a missing path
// and a file all give nullopt. A relative path is taken from the working directory and made
// absolute, with "." and ".." parts removed, before it becomes a URL.
std::optional<QUrl> folderUrl(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QFileInfo info(text);
    if (!info.isDir())
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath()));
}

// The one source of the load-time items for both the dialog's Form_Load and the OptionValues
// constructor, so that their lists accept the same indexes. An index of −1 marks a control that is
// not part of an array. Combo4(4) takes 150 columns like Combo1, while Combo4(0) to Combo4(3) take
// the 18 cells.
QList<LoadedList> loadedLists()
{
    const QStringList cells = numberItems(18);
    const QStringList columns = numberItems(150);
    QList<LoadedList> lists;
    for (int i = 0; i <= 3; ++i)
        lists.append({QStringLiteral("Combo4"), i, cells});
    lists.append({QStringLiteral("Combo1"), -1, columns});
    lists.append({QStringLiteral("Combo4"), 4, columns});
    lists.append({QStringLiteral("Combo2"), -1, seiriStyleItems()});
    return lists;
}

// The local date at the moment of the call; it is only a starting text, which a chosen date
// replaces later.
QString loadedFixedDate()
{
    const QDate today = QDate::currentDate();
    return fixedDateText(today.year(), today.month(), today.day());
}

QString panelPictureFilter()
{
    return Pickers::filterText({
        {QStringLiteral("ビットマップ(*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral("GIF画像(*.gif)"), QStringLiteral("*.gif")},
        {QStringLiteral("JPEG画像(*.jpg)"), QStringLiteral("*.jpg")},
    });
}

QString soundFilter()
{
    return Pickers::filterText({
        {QStringLiteral("Waveサウンド(*.wav)"), QStringLiteral("*.wav")},
        {QStringLiteral("MIDIサウンド(*.mid)"), QStringLiteral("*.mid")},
    });
}

} // namespace OptionsLogic

namespace {

/// The folder opener a test put in place of the desktop's; DialogSeam::resetAll() removes it.
struct UrlOpenerSeam
{
    std::function<bool(const QUrl&)> open;
};

// Returns the slot itself by reference, so setUrlOpener() can assign it and Command10_Click() sees
// the change. An empty function in it means the desktop's opener is used.
std::function<bool(const QUrl&)>& urlOpener()
{
    return DialogSeam::state<UrlOpenerSeam>().open;
}

} // namespace

// The steps depend on each other: the controls are built, then bound to the members that
// everything below uses, then connected, and only then loaded. The order of calls here should be
// kept when a step is added.
frmOption::frmOption(QWidget* parent, CaptionFitting fitting) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("オプション"));
    // A fixed dialog frame with a title and nothing else: no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Twips::toPixels(OptionLayout::kDialogWidthTwips), Twips::toPixels(OptionLayout::kDialogHeightTwips));
    setFont(Fonts::font(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    QPalette pal = palette();
    const QColor back = OleColor::toQColor(OptionLayout::kBackColor);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Button, back);
    setPalette(pal);
    setAutoFillBackground(true);

    buildControls();
    bindControls();
    // The runs of spaces in these captions leave room for the lists that lie over them.
    Check3(0).setCaptionAnchors({&Combo4(0)});
    Check3(1).setCaptionAnchors({&Combo4(1)});
    Check3(2).setCaptionAnchors({&Combo4(2)});
    Check3(3).setCaptionAnchors({&Combo4(4), &Combo4(3)});
    // The labels' design texts are recorded before Form_Load or a settings load changes one.
    // Fitting may wait until the first show, and it then still measures the design text instead of
    // whatever the label holds by that time.
    for (QWidget* widget : m_controls.all()) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            m_builtLabelTexts.insert(label, label->text());
    }
    // With another fitting mode this work is left to showEvent(), so a dialog that is never shown
    // doesn't pay for it.
    if (fitting == CaptionFitting::WhileBuilding)
        fitCaptionsNow();
    // The page and the sound sub-page chosen at design lie in front.
    bringToFront(m_Frame1, 0);
    bringToFront(m_Frame2, 1);
    // Connected only after the table's ticks and selections are in place. Otherwise the design
    // ticks would already run the handlers that flip enabled states, and the controls would end up
    // opposite to their boxes.
    connectHandlers();
    // Runs with the handlers connected, but it writes only lists, the digit preview's size and a
    // label, and none of these has a handler connected above.
    Form_Load();
}

frmOption::~frmOption() = default;

// Hands the table to m_controls.build(), which calls the function below to make the widget of an
// entry inside its parent. The switch does what differs between kinds; geometry and the disabled
// and hidden flags are applied after it, the same way for each kind.
void frmOption::buildControls()
{
    using namespace OptionLayout;
    QHash<QWidget*, QButtonGroup*> groups;
    const auto groupOf = [&groups](QWidget* container) {
        // The first button of a container inserts a null pointer, which is replaced through the
        // reference, so later buttons of that container find the same group. The container owns
        // the group and deletes it.
        QButtonGroup*& group = groups[container];
        if (!group)
            group = new QButtonGroup(container);
        return group;
    };

    m_controls.build(controls(), [&](const ControlSpec& spec, QWidget* parent) {
        const QString caption = spec.caption.toString();
        const bool set = (spec.flags & Set) != 0;
        QWidget* widget = nullptr;
        switch (spec.kind) {
        case Kind::Frame:
            widget = new QGroupBox(caption, parent);
            break;
        case Kind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (spec.flags & Opaque) {
                QPalette p = label->palette();
                p.setColor(QPalette::Window, OleColor::toQColor(spec.color));
                label->setPalette(p);
                label->setAutoFillBackground(true);
            }
            // Comes after the general label setup because it replaces the left and top alignment
            // with a centred one.
            if (spec.flags & Framed) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setAlignment(Qt::AlignCenter);
            }
            widget = label;
            break;
        }
        case Kind::TextBox:
            widget = new QLineEdit(parent);
            break;
        case Kind::Button: {
            auto* button = new QPushButton(caption, parent);
            // No default button: Enter presses nothing, as the dialog was designed.
            button->setAutoDefault(false);
            widget = button;
            break;
        }
        case Kind::ColorButton: {
            auto* button = new ColorButton(parent);
            button->setBackColor(spec.color);
            widget = button;
            break;
        }
        case Kind::CheckBox: {
            auto* box = new CheckBox(parent);
            box->setText(caption);
            box->setValue(set ? 1 : 0);
            if (spec.flags & Opaque) {
                QPalette p = box->palette();
                p.setColor(QPalette::Window, OleColor::toQColor(spec.color));
                box->setPalette(p);
                box->setAutoFillBackground(true);
            }
            widget = box;
            break;
        }
        case Kind::OptionButton: {
            auto* button = new OptionButton(parent);
            button->setText(caption);
            // The button joins the group before it is checked, so the design selection already
            // follows the group's rule of one selected button. Option buttons and push options in
            // the same container share that group.
            groupOf(parent)->addButton(button);
            button->setChecked(set);
            widget = button;
            break;
        }
        case Kind::PushOption: {
            auto* button = new PushOption(parent);
            button->setText(caption);
            groupOf(parent)->addButton(button);
            button->setChecked(set);
            widget = button;
            break;
        }
        case Kind::DropDown: {
            auto* list = new DropDownList(parent);
            if (!caption.isEmpty())
                list->addItems(caption.split(QLatin1Char('\n')));
            // No entry is selected at design, whether or not the table gives items; OptionValues
            // starts its lists at −1 to match. Form_Load later selects the first entry of the
            // lists it fills.
            list->setCurrentIndex(-1);
            widget = list;
            break;
        }
        case Kind::ListBox:
            widget = new QListWidget(parent);
            break;
        case Kind::CommentBox: {
            auto* box = new QPlainTextEdit(parent);
            box->setReadOnly(true);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            QPalette p = box->palette();
            p.setColor(QPalette::Base, OleColor::toQColor(spec.color));
            box->setPalette(p);
            widget = box;
            break;
        }
        case Kind::Degit: {
            auto* degit = new Q_Degit(parent);
            // For this kind the table's caption is not a label but the value the digit control
            // shows.
            degit->ReadProperties(QVariantMap{{QStringLiteral("value"), caption}, {QStringLiteral("userset"), false}});
            widget = degit;
            break;
        }
        }
        widget->setGeometry(pixelRect(spec));
        if (spec.flags & Disabled)
            widget->setEnabled(false);
        // A widget hidden explicitly stays hidden when the dialog is shown, until a handler makes
        // it visible. Widgets without the flag are left alone and appear together with their
        // parent.
        if (spec.flags & Hidden)
            widget->setVisible(false);
        return widget;
    });
}

// Runs its work once, either from the constructor or at the first show. The flag is set before the
// work, so later shows return at once and fonts are not shrunk a second time.
void frmOption::fitCaptionsNow()
{
    if (m_captionsFitted)
        return;
    m_captionsFitted = true;
    // The style first, so the captions are measured as they will be drawn.
    ClassicDialogStyle::apply(*this);
    // The boxes were drawn for another face; where a caption does not fit at ours, its face gets
    // smaller, never its box or its text.
    for (QWidget* widget : m_controls.all()) {
        // The word-wrap flag is added by hand because a label's alignment doesn't carry it, and
        // without it a long caption would be measured as a single line. The current text is used
        // only for a label that was not recorded while building.
        if (auto* label = qobject_cast<QLabel*>(widget))
            OptionControls::shrinkFontToFit(label, label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap,
                                            m_builtLabelTexts.value(label, label->text()));
        else if (auto* box = qobject_cast<CheckBox*>(widget))
            box->fitCaption();
        else if (auto* button = qobject_cast<OptionButton*>(widget))
            button->fitCaption();
    }
}

// Fills the member pointers from the built controls by their table names. It has to run after
// buildControls() and before anything that goes through a member or an accessor such as Check3(0).
// A new control needs its entry in the table and a line here.
void frmOption::bindControls()
{
    const FormBuilder::Controls& c = m_controls;
    c.bindArray(m_Option1, u"Option1");
    c.bindArray(m_Frame1, u"Frame1");
    c.bind(m_Command4, u"Command4");

    c.bindArray(m_Label3, u"Label3");
    c.bindArray(m_Text2, u"Text2");
    c.bindArray(m_Command3, u"Command3");
    c.bindArray(m_Command10, u"Command10");

    c.bind(m_Check1, u"Check1");
    c.bind(m_Frame3, u"Frame3");
    c.bind(m_Label15, u"Label15");
    c.bindArray(m_Label4, u"Label4");
    c.bindArray(m_Command5, u"Command5");
    c.bind(m_Combo2, u"Combo2");
    c.bind(m_Check2, u"Check2");
    c.bind(m_Frame4, u"Frame4");
    c.bindArray(m_Option3, u"Option3");
    c.bindArray(m_Frame6, u"Frame6");
    c.bindArray(m_txtSelectPanel, u"txtSelectPanel");
    c.bindArray(m_Command6, u"Command6");
    c.bind(m_Label12, u"Label12");
    c.bindArray(m_Label5, u"Label5");

    c.bindArray(m_Frame5, u"Frame5");
    c.bindArray(m_Label6, u"Label6");
    c.bindArray(m_Command8, u"Command8");
    c.bind(m_Q_Degit1, u"Q_Degit1");
    c.bindArray(m_Check3, u"Check3");
    c.bindArray(m_Combo4, u"Combo4");
    c.bind(m_Label7, u"Label7");

    c.bind(m_Frame11, u"Frame11");
    c.bind(m_Frame12, u"Frame12");
    c.bindArray(m_Label8, u"Label8");
    c.bindArray(m_Command9, u"Command9");
    c.bind(m_Label9, u"Label9");
    c.bind(m_Combo3, u"Combo3");
    c.bind(m_Check4, u"Check4");
    c.bind(m_Label17, u"Label17");
    c.bind(m_Combo6, u"Combo6");
    c.bind(m_Label16, u"Label16");
    c.bind(m_Combo5, u"Combo5");
    c.bind(m_Check5, u"Check5");

    c.bindArray(m_Label1, u"Label1");
    c.bindArray(m_txtSelectSound, u"txtSelectSound");
    // The numbering has a gap, so an element of this array can be null, and loops over it have to
    // test the pointer first.
    c.bindArray(m_cmdSelectSound, u"cmdSelectSound");
    c.bindArray(m_Option5, u"Option5");
    c.bindArray(m_Frame2, u"Frame2");
    c.bind(m_Frame8, u"Frame8");
    c.bind(m_Frame9, u"Frame9");
    c.bindArray(m_Option6, u"Option6");
    c.bindArray(m_Option7, u"Option7");
    c.bindArray(m_Option2, u"Option2");
    c.bind(m_Combo1, u"Combo1");

    c.bind(m_chkUseSeiriPrev, u"chkUseSeiriPrev");
    c.bind(m_Frame10, u"Frame10");
    c.bind(m_Label2, u"Label2");
    c.bind(m_txtSeiriPlgDir, u"txtSeiriPlgDir");
    c.bind(m_Command1, u"Command1");
    c.bind(m_Command11, u"Command11");
    c.bind(m_Label11, u"Label11");
    c.bind(m_List1, u"List1");
    c.bind(m_Label13, u"Label13");
    c.bind(m_txtPlginComment, u"txtPlginComment");
    c.bind(m_Frame7, u"Frame7");
    c.bindArray(m_Option4, u"Option4");
    c.bind(m_Label14, u"Label14");
    c.bind(m_Label10, u"Label10");
    c.bind(m_Command7, u"Command7");
}

// The choice of signal decides what code can trigger. toggled and stateChanged also fire when a
// value is set by code, so loading settings updates pages and enabled states. clicked doesn't fire
// for such changes, so loading never opens a picker.
void frmOption::connectHandlers()
{
    // An option button's click is its becoming selected, by the user or by code.
    const auto onSelect = [this](QAbstractButton* button, auto handler, int index) {
        connect(button, &QAbstractButton::toggled, this, [this, handler, index](bool on) {
            // A change of selection toggles two buttons, the old one off and the new one on.
            // Without this test the handler would also run for the old button and could bring its
            // page back to the front.
            if (on)
                (this->*handler)(index);
        });
    };
    for (int i = 0; i < static_cast<int>(m_Option1.size()); ++i)
        onSelect(m_Option1[static_cast<size_t>(i)], &frmOption::Option1_Click, i);
    for (int i = 0; i < static_cast<int>(m_Option5.size()); ++i)
        onSelect(m_Option5[static_cast<size_t>(i)], &frmOption::Option5_Click, i);
    for (int i = 0; i < static_cast<int>(m_Option3.size()); ++i)
        onSelect(m_Option3[static_cast<size_t>(i)], &frmOption::Option3_Click, i);

    // A check box's click is every change of its value, by the user or by code: the enabling
    // handlers flip their controls and count on running exactly once per change.
    connect(m_Check1, &QCheckBox::stateChanged, this, &frmOption::Check1_Click);
    for (int i = 0; i < static_cast<int>(m_Check3.size()); ++i)
        connect(m_Check3[static_cast<size_t>(i)], &QCheckBox::stateChanged, this, [this, i] { Check3_Click(i); });
    // Connected like the other boxes, though its handler copies the tick and would bear being run
    // more than once.
    connect(m_chkUseSeiriPrev, &QCheckBox::stateChanged, this, &frmOption::chkUseSeiriPrev_Click);

    const auto onClick = [this](QAbstractButton* button, void (frmOption::*handler)(int), int index) {
        connect(button, &QAbstractButton::clicked, this, [this, handler, index] { (this->*handler)(index); });
    };
    for (int i = 0; i < 2; ++i) {
        onClick(m_Command3[static_cast<size_t>(i)], &frmOption::Command3_Click, i);
        onClick(m_Command10[static_cast<size_t>(i)], &frmOption::Command10_Click, i);
    }
    for (int i = 0; i < 3; ++i) {
        onClick(m_Command5[static_cast<size_t>(i)], &frmOption::Command5_Click, i);
        onClick(m_Command8[static_cast<size_t>(i)], &frmOption::Command8_Click, i);
        onClick(m_Command9[static_cast<size_t>(i)], &frmOption::Command9_Click, i);
        onClick(m_Command6[static_cast<size_t>(i)], &frmOption::Command6_Click, i);
    }
    // The sound pickers are numbered 0, 1 and 3 … 10; there is no 2.
    for (int i = 0; i < static_cast<int>(m_cmdSelectSound.size()); ++i)
        if (QPushButton* button = m_cmdSelectSound[static_cast<size_t>(i)])
            onClick(button, &frmOption::cmdSelectSound_Click, i);
    connect(m_Command7, &QPushButton::clicked, this, &frmOption::Command7_Click);
    connect(m_Command4, &QPushButton::clicked, this, &frmOption::Command4_Click);
}

void frmOption::Form_Load()
{
    m_Q_Degit1->setDegitSize(0);
    for (const OptionsLogic::LoadedList& loaded : OptionsLogic::loadedLists()) {
        // This list is filled by AddComboItem(), which fetches the same items itself; without the
        // continue they would be added twice.
        if (loaded.name == u"Combo2") {
            AddComboItem();
            continue;
        }
        // The pointer is used as it comes, so a name added to loadedLists() has to be a drop-down
        // in the table, with the right index.
        auto* list = qobject_cast<DropDownList*>(control(OptionLayout::controlKey(loaded.name, loaded.index)));
        list->addItems(loaded.items);
        list->setListIndex(0);
    }
    m_Label10->setText(OptionsLogic::loadedFixedDate());
}

// Appends without clearing, so it is meant to run once per dialog; a second call would add the
// twelve entries again.
void frmOption::AddComboItem()
{
    m_Combo2->addItems(OptionsLogic::seiriStyleItems());
    m_Combo2->setListIndex(0);
}

// Does nothing until setSetProp() has supplied a function, so "OK" then only closes the dialog.
void frmOption::SetProp()
{
    if (m_setProp)
        m_setProp();
}

void frmOption::setSetProp(std::function<void()> setProp)
{
    m_setProp = std::move(setProp);
}

// The given path is not used, and the folder dialog gets only its title. Command3_Click() takes an
// empty result to mean that nothing was chosen.
QString frmOption::GetPathString(const QString& strDefPath)
{
    Q_UNUSED(strDefPath);
    return Kx3FolderDlg(this, QStringLiteral("フォルダーを選択してください"));
}

// The picker works on a local copy, and the button takes the colour only when the result is not 0.
// The colour buttons of all three groups pass the same m_customColors, which OptionValues holds as
// well before the dialog takes over.
void frmOption::GetBtnColor(ColorButton& objBtn)
{
    int32_t color = objBtn.BackColor();
    if (Kx3ChooseColor(this, color, m_customColors) != 0)
        objBtn.setBackColor(color);
}

QWidget* frmOption::control(const QString& key) const
{
    return m_controls.find(key);
}

// Passing an empty function brings back QDesktopServices, because Command10_Click() tests the slot
// before calling it.
void frmOption::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener() = std::move(opener);
}

void frmOption::bringToFront(std::span<QGroupBox* const> frames, int index)
{
    // Checked before any frame is touched, so a bad index throws and leaves the page that was in
    // front still showing.
    if (index < 0 || static_cast<size_t>(index) >= frames.size())
        throw RuntimeError(ErrorCode::SubscriptOutOfRange);
    // The others are hidden as well as covered, so that Tab never reaches a control out of sight.
    for (size_t i = 0; i < frames.size(); ++i)
        if (i != static_cast<size_t>(index))
            frames[i]->setVisible(false);
    QGroupBox* front = frames[static_cast<size_t>(index)];
    front->setVisible(true);
    front->raise();
}

// --- handlers ----------------------------------------------------------------------------------

void frmOption::Option1_Click(int index)
{
    // The button's index is also the page's index, so the two arrays have to keep the same order;
    // a button without a page would end in SubscriptOutOfRange.
    bringToFront(m_Frame1, index);
}

void frmOption::Option5_Click(int index)
{
    bringToFront(m_Frame2, index);
}

void frmOption::Option3_Click(int index)
{
    Q_UNUSED(index);
    // Goes by the state of button 0, not by the index. While button 0 is selected the frames are
    // disabled and hidden; when another is selected, the group has already cleared button 0 and
    // the frames come back.
    const bool each = !m_Option3[0]->Value();
    for (QGroupBox* frame : m_Frame6)
        frame->setEnabled(each);
    for (QGroupBox* frame : m_Frame6)
        frame->setVisible(each);
}

void frmOption::Check1_Click()
{
    // Flips rather than copies the tick; it runs once per change of Check1, which keeps the frame
    // enabled exactly while the box is ticked.
    m_Frame3->setEnabled(!OptionControls::ownEnabled(m_Frame3));
}

void frmOption::Check3_Click(int index)
{
    // Looks at the widget's own flag, because QWidget::isEnabled() is also false while a parent is
    // disabled, and a flip based on that would go the wrong way. The starting states in the table
    // have to fit the ticks, since only changes are followed.
    const auto flip = [](QWidget& w) { w.setEnabled(!OptionControls::ownEnabled(&w)); };
    switch (index) {
    case 0:
        flip(Combo4(0));
        // Check3(4) depends on Check3(0): only its enabled state changes here, and its own tick is
        // kept.
        flip(Check3(4));
        break;
    case 1:
        flip(Combo4(1));
        break;
    case 2:
        flip(Combo4(2));
        break;
    case 3:
        flip(Combo4(3));
        flip(Combo4(4));
        break;
    // Check3(4) ends here, as it is connected like the others but switches no further control.
    default:
        break;
    }
}

void frmOption::chkUseSeiriPrev_Click()
{
    // Copies the tick instead of flipping, so the frames are right whatever state they were in
    // before. The value 2 of a check box counts as ticked.
    const bool use = m_chkUseSeiriPrev->Value() != 0;
    for (QGroupBox* frame : {m_Frame10, m_Frame7}) {
        frame->setEnabled(use);
        frame->setVisible(use);
    }
}

void frmOption::Command3_Click(int index)
{
    QLineEdit& text = Text2(index);
    const QString path = GetPathString(QString());
    // An empty path leaves the old text standing instead of clearing it.
    if (!path.isEmpty())
        text.setText(path);
}

void frmOption::Command10_Click(int index)
{
    // Only an existing folder is handed to the desktop, never a file, so nothing can be run; any
    // failure is dropped without a word.
    const std::optional<QUrl> url = OptionsLogic::folderUrl(Text2(index).text());
    if (!url)
        return;
    if (const auto& opener = urlOpener())
        opener(*url);
    else
        QDesktopServices::openUrl(*url);
}

void frmOption::Command5_Click(int index)
{
    GetBtnColor(Command5(index));
}

void frmOption::Command8_Click(int index)
{
    // Only the button with this index can change, yet all three colours are copied to the preview
    // afterwards; when no colour was chosen, this just sets the same colours again.
    GetBtnColor(Command8(index));
    // The preview follows at once, confirmed or not; the display only on "OK".
    m_Q_Degit1->setBackColor(m_Command8[0]->BackColor());
    m_Q_Degit1->setBaseForeColor(m_Command8[1]->BackColor());
    m_Q_Degit1->setDegitForeColor(m_Command8[2]->BackColor());
}

void frmOption::Command9_Click(int index)
{
    GetBtnColor(Command9(index));
}

void frmOption::Command6_Click(int index)
{
    QLineEdit& text = txtSelectPanel(index);
    const QString path =
        Kx3FileDlg(this, 0, OptionsLogic::panelPictureFilter(), QString(), QStringLiteral("パネル画像の選択"));
    if (!path.isEmpty())
        text.setText(path);
}

void frmOption::cmdSelectSound_Click(int index)
{
    // The picker and its text box share one number, so picker 3 fills txtSelectSound(3).
    QLineEdit& text = txtSelectSound(index);
    const QString path = Kx3FileDlg(this, 0, OptionsLogic::soundFilter(), QString(), QStringLiteral("サウンドの選択"));
    if (!path.isEmpty())
        text.setText(path);
}

void frmOption::Command7_Click()
{
    DateRecord date{};
    // The label's text is where this handler keeps the date, with no separate record beside it.
    // When the result is 0, the previous date stays.
    if (Call_dlg111(this, date) != 0)
        m_Label10->setText(OptionsLogic::fixedDateText(date));
}

void frmOption::Command4_Click()
{
    // The options are applied first and the dialog is hidden afterwards, so SetProp() still runs
    // with the dialog open.
    SetProp();
    accept();
}

// QDialog sends the Escape key here and would close the dialog; the empty body keeps it open, so
// the changes can't be dropped that way.
void frmOption::reject() {}

// Decides by visibility: a close that arrives while the dialog is already hidden is accepted, as
// there is nothing left to keep open. "OK" goes through accept(), which hides the dialog without
// needing this event to be accepted.
void frmOption::closeEvent(QCloseEvent* event)
{
    // The window manager's close of the shown dialog is refused; only "OK" hides it.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

void frmOption::showEvent(QShowEvent* event)
{
    // Done before the base handler and before the first painting, so the captions are never seen
    // at their unfitted size. After the first time this call returns at once.
    fitCaptionsNow();
    QDialog::showEvent(event);
}
