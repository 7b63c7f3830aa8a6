// SPDX-License-Identifier: MIT
// frmOption: building the dialog from its table, the load handler and the handlers of its controls.
#include "platform/ole_color.h"
#include "settings/options.h"

#include "controls/degit.h"
#include "platform/dialog_seam.h"
#include "platform/fonts.h"
#include "platform/pickers.h"
#include "platform/twips.h"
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
#include <QVariantMap>

#include <utility>

namespace OptionsLogic {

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
    items[0] += QStringLiteral(" （既定の表示）");
    return items;
}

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
    return QString::number(year) + QLatin1Char('/') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) +
           QLatin1Char('/') + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

QString fixedDateText(const DateRecord& record)
{
    return fixedDateText(record.Year, record.Month, record.Day);
}

std::optional<QUrl> folderUrl(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QFileInfo info(text);
    if (!info.isDir())
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath()));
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

std::function<bool(const QUrl&)>& urlOpener()
{
    return DialogSeam::state<UrlOpenerSeam>().open;
}

template <typename T, size_t N>
void bindArray(std::array<T*, N>& array, const QHash<QString, QWidget*>& controls, QStringView name)
{
    for (size_t i = 0; i < N; ++i)
        array[i] = qobject_cast<T*>(controls.value(OptionLayout::controlKey(name, static_cast<int>(i))));
}

template <typename T> void bindOne(T*& member, const QHash<QString, QWidget*>& controls, QStringView name)
{
    member = qobject_cast<T*>(controls.value(name.toString()));
    Q_ASSERT(member);
}

} // namespace

frmOption::frmOption(QWidget* parent) : QDialog(parent)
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
    // Before the captions are fitted, so they are measured as they will be drawn.
    ClassicDialogStyle::apply(*this);
    bindControls();
    // The runs of spaces in these captions leave room for the lists that lie over them.
    Check3(0)->setCaptionAnchors({Combo4(0)});
    Check3(1)->setCaptionAnchors({Combo4(1)});
    Check3(2)->setCaptionAnchors({Combo4(2)});
    Check3(3)->setCaptionAnchors({Combo4(4), Combo4(3)});
    fitCaptions();
    // The page and the sound sub-page chosen at design lie in front.
    bringToFront(m_Frame1, 0);
    bringToFront(m_Frame2, 1);
    connectHandlers();
    Form_Load();
}

frmOption::~frmOption() = default;

void frmOption::buildControls()
{
    using namespace OptionLayout;
    QHash<QWidget*, QButtonGroup*> groups;
    const auto groupOf = [&groups](QWidget* container) {
        QButtonGroup*& group = groups[container];
        if (!group)
            group = new QButtonGroup(container);
        return group;
    };

    for (const ControlSpec& spec : controls()) {
        QWidget* parent = spec.parent.isEmpty() ? this : m_controls.value(controlKey(spec.parent, spec.parentIndex));
        Q_ASSERT(parent);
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
            degit->ReadProperties(QVariantMap{{QStringLiteral("value"), caption}, {QStringLiteral("userset"), false}});
            widget = degit;
            break;
        }
        }
        const QString key = controlKey(spec.name, spec.index);
        widget->setObjectName(key);
        widget->setGeometry(pixelRect(spec));
        if (spec.flags & Disabled)
            widget->setEnabled(false);
        if (spec.flags & Hidden)
            widget->setVisible(false);
        m_controls.insert(key, widget);
    }
}

void frmOption::fitCaptions()
{
    // The boxes were drawn for another face; where a caption does not fit at ours, its face gets
    // smaller, never its box or its text.
    for (QWidget* widget : std::as_const(m_controls)) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            OptionControls::shrinkFontToFit(label, label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap,
                                            label->text());
        else if (auto* box = qobject_cast<CheckBox*>(widget))
            box->fitCaption();
        else if (auto* button = qobject_cast<OptionButton*>(widget))
            button->fitCaption();
    }
}

void frmOption::bindControls()
{
    const QHash<QString, QWidget*>& c = m_controls;
    bindArray(m_Option1, c, u"Option1");
    bindArray(m_Frame1, c, u"Frame1");
    bindOne(m_Command4, c, u"Command4");

    bindArray(m_Label3, c, u"Label3");
    bindArray(m_Text2, c, u"Text2");
    bindArray(m_Command3, c, u"Command3");
    bindArray(m_Command10, c, u"Command10");

    bindOne(m_Check1, c, u"Check1");
    bindOne(m_Frame3, c, u"Frame3");
    bindOne(m_Label15, c, u"Label15");
    bindArray(m_Label4, c, u"Label4");
    bindArray(m_Command5, c, u"Command5");
    bindOne(m_Combo2, c, u"Combo2");
    bindOne(m_Check2, c, u"Check2");
    bindOne(m_Frame4, c, u"Frame4");
    bindArray(m_Option3, c, u"Option3");
    bindArray(m_Frame6, c, u"Frame6");
    bindArray(m_txtSelectPanel, c, u"txtSelectPanel");
    bindArray(m_Command6, c, u"Command6");
    bindOne(m_Label12, c, u"Label12");
    bindArray(m_Label5, c, u"Label5");

    bindArray(m_Frame5, c, u"Frame5");
    bindArray(m_Label6, c, u"Label6");
    bindArray(m_Command8, c, u"Command8");
    bindOne(m_Q_Degit1, c, u"Q_Degit1");
    bindArray(m_Check3, c, u"Check3");
    bindArray(m_Combo4, c, u"Combo4");
    bindOne(m_Label7, c, u"Label7");

    bindOne(m_Frame11, c, u"Frame11");
    bindOne(m_Frame12, c, u"Frame12");
    bindArray(m_Label8, c, u"Label8");
    bindArray(m_Command9, c, u"Command9");
    bindOne(m_Label9, c, u"Label9");
    bindOne(m_Combo3, c, u"Combo3");
    bindOne(m_Check4, c, u"Check4");
    bindOne(m_Label17, c, u"Label17");
    bindOne(m_Combo6, c, u"Combo6");
    bindOne(m_Label16, c, u"Label16");
    bindOne(m_Combo5, c, u"Combo5");
    bindOne(m_Check5, c, u"Check5");

    bindArray(m_Label1, c, u"Label1");
    bindArray(m_txtSelectSound, c, u"txtSelectSound");
    bindArray(m_cmdSelectSound, c, u"cmdSelectSound");
    bindArray(m_Option5, c, u"Option5");
    bindArray(m_Frame2, c, u"Frame2");
    bindOne(m_Frame8, c, u"Frame8");
    bindOne(m_Frame9, c, u"Frame9");
    bindArray(m_Option6, c, u"Option6");
    bindArray(m_Option7, c, u"Option7");
    bindArray(m_Option2, c, u"Option2");
    bindOne(m_Combo1, c, u"Combo1");

    bindOne(m_chkUseSeiriPrev, c, u"chkUseSeiriPrev");
    bindOne(m_Frame10, c, u"Frame10");
    bindOne(m_Label2, c, u"Label2");
    bindOne(m_txtSeiriPlgDir, c, u"txtSeiriPlgDir");
    bindOne(m_Command1, c, u"Command1");
    bindOne(m_Command11, c, u"Command11");
    bindOne(m_Label11, c, u"Label11");
    bindOne(m_List1, c, u"List1");
    bindOne(m_Label13, c, u"Label13");
    bindOne(m_txtPlginComment, c, u"txtPlginComment");
    bindOne(m_Frame7, c, u"Frame7");
    bindArray(m_Option4, c, u"Option4");
    bindOne(m_Label14, c, u"Label14");
    bindOne(m_Label10, c, u"Label10");
    bindOne(m_Command7, c, u"Command7");
}

void frmOption::connectHandlers()
{
    // An option button's click is its becoming selected, by the user or by code.
    const auto onSelect = [this](QAbstractButton* button, auto handler, int index) {
        connect(button, &QAbstractButton::toggled, this, [this, handler, index](bool on) {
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
    const QStringList cells = OptionsLogic::numberItems(18);
    for (int i = 0; i <= 3; ++i) {
        DropDownList* list = Combo4(i);
        list->addItems(cells);
        list->setListIndex(0);
    }
    const QStringList columns = OptionsLogic::numberItems(150);
    for (DropDownList* list : {m_Combo1, Combo4(4)}) {
        list->addItems(columns);
        list->setListIndex(0);
    }
    AddComboItem();
    const QDate today = QDate::currentDate();
    m_Label10->setText(OptionsLogic::fixedDateText(today.year(), today.month(), today.day()));
}

void frmOption::AddComboItem()
{
    m_Combo2->addItems(OptionsLogic::seiriStyleItems());
    m_Combo2->setListIndex(0);
}

void frmOption::SetProp()
{
    if (m_setProp)
        m_setProp();
}

void frmOption::setSetProp(std::function<void()> setProp)
{
    m_setProp = std::move(setProp);
}

QString frmOption::GetPathString(const QString& strDefPath)
{
    Q_UNUSED(strDefPath);
    return Kx3FolderDlg(this, QStringLiteral("フォルダーを選択してください"));
}

void frmOption::GetBtnColor(ColorButton* objBtn)
{
    int32_t color = objBtn->BackColor();
    if (Kx3ChooseColor(this, color, m_customColors) != 0)
        objBtn->setBackColor(color);
}

QWidget* frmOption::control(const QString& key) const
{
    return m_controls.value(key);
}

void frmOption::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener() = std::move(opener);
}

void frmOption::bringToFront(std::span<QGroupBox* const> frames, int index)
{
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
    bringToFront(m_Frame1, index);
}

void frmOption::Option5_Click(int index)
{
    bringToFront(m_Frame2, index);
}

void frmOption::Option3_Click(int index)
{
    Q_UNUSED(index);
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
    const auto flip = [](QWidget* w) { w->setEnabled(!OptionControls::ownEnabled(w)); };
    switch (index) {
    case 0:
        flip(Combo4(0));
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
    default:
        break;
    }
}

void frmOption::chkUseSeiriPrev_Click()
{
    const bool use = m_chkUseSeiriPrev->Value() != 0;
    for (QGroupBox* frame : {m_Frame10, m_Frame7}) {
        frame->setEnabled(use);
        frame->setVisible(use);
    }
}

void frmOption::Command3_Click(int index)
{
    QLineEdit* text = Text2(index);
    const QString path = GetPathString(QString());
    if (!path.isEmpty())
        text->setText(path);
}

void frmOption::Command10_Click(int index)
{
    // Only an existing folder is handed to the desktop, never a file, so nothing can be run; any
    // failure is dropped without a word.
    const std::optional<QUrl> url = OptionsLogic::folderUrl(Text2(index)->text());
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
    QLineEdit* text = txtSelectPanel(index);
    const QString path =
        Kx3FileDlg(this, 0, OptionsLogic::panelPictureFilter(), QString(), QStringLiteral("パネル画像の選択"));
    if (!path.isEmpty())
        text->setText(path);
}

void frmOption::cmdSelectSound_Click(int index)
{
    QLineEdit* text = txtSelectSound(index);
    const QString path = Kx3FileDlg(this, 0, OptionsLogic::soundFilter(), QString(), QStringLiteral("サウンドの選択"));
    if (!path.isEmpty())
        text->setText(path);
}

void frmOption::Command7_Click()
{
    DateRecord date{};
    if (Call_dlg111(this, date) != 0)
        m_Label10->setText(OptionsLogic::fixedDateText(date));
}

void frmOption::Command4_Click()
{
    SetProp();
    accept();
}

void frmOption::reject() {}

void frmOption::closeEvent(QCloseEvent* event)
{
    // The window manager's close of the shown dialog is refused; only "OK" hides it.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}
