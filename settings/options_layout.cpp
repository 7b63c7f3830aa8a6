// SPDX-License-Identifier: MIT
// The table of the options dialog's controls.
#include "settings/options_layout.h"

#include "platform/base/twips.h"

#include <array>

namespace OptionLayout {
namespace {

using K = Kind;

// Lists drop down from a box of one line.
constexpr int kListHeight = 300;

// A row holds kind, name, index, the containing frame's name and index, then left, top, width,
// height, text and, where needed, flags and a colour. Index -1 marks a name used once; an empty
// container name means the dialog itself. Frames stand before the rows that name them, and the
// Combo4 lists follow the captions they cover; keep this order when adding rows. Each container
// with option buttons has exactly one that is Set. Indexes do not follow position: Frame6 0, 1 and
// 2 hold Option3 7 and 6, 3 and 2, and 4 and 5.
constexpr ControlSpec kControls[] = {
    // Pages, their selector column and the way out.
    {K::Frame, u"Frame1", 0, u"", -1, 1455, 75, 8000, 5000, u"運賃データと放送用データ"},
    {K::Frame, u"Frame1", 1, u"", -1, 1455, 75, 8000, 5000, u"パネルと整理券番号表示"},
    {K::Frame, u"Frame1", 2, u"", -1, 1455, 75, 8000, 5000, u"デジタル部品と情報用数字"},
    {K::Frame, u"Frame1", 3, u"", -1, 1455, 75, 8000, 5000, u"停名の設定"},
    {K::Frame, u"Frame1", 4, u"", -1, 1455, 75, 8000, 5000,
     u"サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）"},
    {K::Frame, u"Frame1", 5, u"", -1, 1455, 75, 8000, 5000, u"整理券プレビュー"},
    {K::PushOption, u"Option1", 0, u"", -1, 90, 45, 1250, 833, u"運賃データと　放送用データ", Set},
    {K::PushOption, u"Option1", 1, u"", -1, 90, 900, 1250, 833, u"パネルと整理券番号表示"},
    {K::PushOption, u"Option1", 2, u"", -1, 90, 1740, 1250, 833, u"デジタル部品と情報用数字"},
    {K::PushOption, u"Option1", 3, u"", -1, 90, 2580, 1250, 833, u"停名の設定"},
    {K::PushOption, u"Option1", 4, u"", -1, 90, 3420, 1250, 833, u"サウンド"},
    {K::PushOption, u"Option1", 5, u"", -1, 90, 4260, 1250, 833, u"　　整理券　　　プレビュー"},
    {K::Button, u"Command4", -1, u"", -1, 7995, 5145, 1380, 375, u"OK"},

    // Page 0: data folders.
    {K::Label, u"Label3", 0, u"Frame1", 0, 270, 495, 2850, 300, u"運賃データ(*.hy3)のあるフォルダー："},
    {K::TextBox, u"Text2", 0, u"Frame1", 0, 465, 795, 6645, 315, u""},
    {K::Button, u"Command3", 0, u"Frame1", 0, 7140, 780, 735, 360, u"..."},
    {K::Button, u"Command10", 0, u"Frame1", 0, 495, 1200, 4425, 390, u"上記運賃データの場所をエクスプローラで開く"},
    {K::Label, u"Label3", 1, u"Frame1", 0, 285, 1875, 3765, 300, u"放送用データ(*****Tp.csv)のあるフォルダー："},
    {K::TextBox, u"Text2", 1, u"Frame1", 0, 480, 2130, 6645, 315, u""},
    {K::Button, u"Command3", 1, u"Frame1", 0, 7155, 2115, 735, 360, u"..."},
    {K::Button, u"Command10", 1, u"Frame1", 0, 525, 2535, 4425, 390, u"上記放送用データの場所をエクスプローラで開く"},

    // Page 1: ticket-number labels and panel pictures. Check1 lies over the top edge of Frame3 as
    // its caption, outside it, so that it stays usable while the frame is disabled; it is opaque to
    // hide the edge behind it.
    {K::Frame, u"Frame3", -1, u"Frame1", 1, 135, 300, 3495, 3885, u""},
    {K::CheckBox, u"Check1", -1, u"Frame1", 1, 285, 315, 2835, 210, u"整理券番号自動表示機能を使用", Set | Opaque,
     kBackColor},
    {K::Label, u"Label15", -1, u"Frame3", -1, 105, 300, 3255, 570,
     u"※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。"},
    {K::Label, u"Label4", 1, u"Frame3", -1, 150, 990, 3150, 255, u"整理券番号のバックライトカラー(文字色)"},
    {K::Label, u"Label4", 2, u"Frame3", -1, 255, 1260, 480, 255, u"OFF："},
    {K::Label, u"Label4", 3, u"Frame3", -1, 1245, 1275, 480, 255, u"ON1："},
    {K::Label, u"Label4", 4, u"Frame3", -1, 2310, 1275, 480, 255, u"ON2："},
    {K::ColorButton, u"Command5", 0, u"Frame3", -1, 165, 1455, 960, 270, u"", NoFlag, 0x008000},
    {K::ColorButton, u"Command5", 1, u"Frame3", -1, 1215, 1455, 960, 270, u"", NoFlag, 0x00C000},
    {K::ColorButton, u"Command5", 2, u"Frame3", -1, 2250, 1455, 960, 270, u"", NoFlag, 0xC0FFC0},
    {K::Label, u"Label4", 5, u"Frame3", -1, 105, 1845, 1965, 225, u"整理券番号表示設定"},
    {K::DropDown, u"Combo2", -1, u"Frame3", -1, 135, 2130, 3270, kListHeight, u""},
    {K::CheckBox, u"Check2", -1, u"Frame3", -1, 165, 2670, 3210, 210, u"数字が1桁の番号は頭に0を付け足す"},
    {K::Frame, u"Frame4", -1, u"Frame1", 1, 3720, 285, 4185, 3900, u"本体パネル"},
    {K::OptionButton, u"Option3", 0, u"Frame4", -1, 210, 225, 3420, 195, u"内蔵しているパネルを自動で割り当てる", Set},
    {K::OptionButton, u"Option3", 1, u"Frame4", -1, 210, 510, 1560, 195, u"個別に設定する"},
    {K::Frame, u"Frame6", 0, u"Frame4", -1, 150, 840, 3915, 885, u"バックライトOFF時の画像：", Disabled | Hidden},
    {K::OptionButton, u"Option3", 7, u"Frame6", 0, 225, 225, 1020, 195, u"内蔵", Set},
    {K::OptionButton, u"Option3", 6, u"Frame6", 0, 1635, 225, 1560, 195, u"ユーザーパネル"},
    {K::TextBox, u"txtSelectPanel", 0, u"Frame6", 0, 105, 480, 3225, 285, u""},
    {K::Button, u"Command6", 0, u"Frame6", 0, 3405, 465, 420, 300, u"..."},
    {K::Frame, u"Frame6", 1, u"Frame4", -1, 150, 1815, 3915, 945, u"ON1の画像：", Disabled | Hidden},
    {K::OptionButton, u"Option3", 3, u"Frame6", 1, 240, 270, 780, 195, u"内蔵", Set},
    {K::OptionButton, u"Option3", 2, u"Frame6", 1, 1650, 270, 1560, 195, u"ユーザーパネル"},
    {K::TextBox, u"txtSelectPanel", 1, u"Frame6", 1, 105, 510, 3255, 285, u""},
    {K::Button, u"Command6", 1, u"Frame6", 1, 3420, 495, 420, 300, u"..."},
    {K::Frame, u"Frame6", 2, u"Frame4", -1, 150, 2880, 3930, 900, u"ON2の画像：", Disabled | Hidden},
    {K::OptionButton, u"Option3", 4, u"Frame6", 2, 255, 240, 780, 195, u"内蔵", Set},
    {K::OptionButton, u"Option3", 5, u"Frame6", 2, 1650, 225, 1875, 195, u"ユーザーパネル"},
    {K::TextBox, u"txtSelectPanel", 2, u"Frame6", 2, 105, 480, 3240, 285, u""},
    {K::Button, u"Command6", 2, u"Frame6", 2, 3405, 480, 420, 300, u"..."},
    {K::Label, u"Label12", -1, u"Frame1", 1, 420, 4305, 5040, 195, u"", Opaque, 0x00FFFF},
    {K::Label, u"Label5", 1, u"Frame1", 1, 270, 4320, 7470, 525,
     u"※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、はみ出た部分（右・下）が"
     u"切り取られます。逆に小さいパネルの場合は左上から表示され、余白部分はグレーになりますのでご注意ください。"},

    // Page 2: digit colours and information digits.
    {K::Frame, u"Frame5", 0, u"Frame1", 2, 150, 285, 7710, 825,
     u"デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）"},
    {K::Label, u"Label6", 0, u"Frame5", 0, 75, 450, 675, 225, u"背景色："},
    {K::ColorButton, u"Command8", 0, u"Frame5", 0, 705, 390, 975, 285, u"", NoFlag, 0x808080},
    {K::Label, u"Label6", 1, u"Frame5", 0, 1740, 465, 1575, 225, u"未発光時の文字色："},
    {K::ColorButton, u"Command8", 1, u"Frame5", 0, 3270, 375, 975, 285, u"", NoFlag, 0x969696},
    {K::Label, u"Label6", 2, u"Frame5", 0, 4335, 465, 1380, 225, u"発光時の文字色："},
    {K::ColorButton, u"Command8", 2, u"Frame5", 0, 5700, 405, 975, 285, u"", NoFlag, 0x72D2F8},
    {K::Label, u"Label6", 3, u"Frame5", 0, 6780, 165, 855, 225, u"プレビュー"},
    {K::Degit, u"Q_Degit1", -1, u"Frame5", 0, 6795, 390, 780, 300, u"123"},
    {K::Frame, u"Frame5", 1, u"Frame1", 2, 150, 1245, 7755, 3060, u"情報用数字の設定"},
    // The runs of spaces in these captions leave room for the lists that lie over them (the dialog
    // anchors each piece after a run to its list).
    {K::CheckBox, u"Check3", 0, u"Frame5", 1, 285, 435, 5100, 285,
     u"停留所の順番（区間・個数）を、　　　　　　  コマ目に表示する。"},
    {K::DropDown, u"Combo4", 0, u"Frame5", 1, 2865, 405, 825, kListHeight, u"", Disabled},
    {K::CheckBox, u"Check3", 4, u"Frame5", 1, 5595, 450, 1245, 285, u"0から数える", Disabled},
    {K::CheckBox, u"Check3", 1, u"Frame5", 1, 285, 915, 4410, 285, u"整理券番号を、  　　　　　　コマ目に表示する。"},
    {K::DropDown, u"Combo4", 1, u"Frame5", 1, 1695, 900, 825, kListHeight, u"", Disabled},
    {K::CheckBox, u"Check3", 2, u"Frame5", 1, 285, 1380, 4410, 285, u"系統番号を、  　　　　　　コマ目に表示する。"},
    {K::DropDown, u"Combo4", 2, u"Frame5", 1, 1530, 1380, 825, kListHeight, u"", Disabled},
    {K::CheckBox, u"Check3", 3, u"Frame5", 1, 285, 1890, 5415, 285,
     u"データの　　　  　　　　　列目の値を、  　　　　　　コマ目に表示する。"},
    {K::DropDown, u"Combo4", 4, u"Frame5", 1, 1410, 1875, 825, kListHeight, u"", Disabled},
    {K::DropDown, u"Combo4", 3, u"Frame5", 1, 3270, 1860, 825, kListHeight, u"", Disabled},
    {K::Label, u"Label7", -1, u"Frame5", 1, 270, 2505, 6825, 390,
     u"デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。また、これら情報用数字は"
     u"運賃の表示よりも優先されます。"},

    // Page 3: stop-name display. Its three lists get a selection only from the settings file.
    {K::Frame, u"Frame11", -1, u"Frame1", 3, 330, 360, 7470, 1800, u"停名部分の設定"},
    {K::Label, u"Label8", 0, u"Frame11", -1, 495, 330, 720, 240, u"背景色："},
    {K::ColorButton, u"Command9", 0, u"Frame11", -1, 1155, 270, 1275, 300, u"", NoFlag, 0x808080},
    {K::Label, u"Label8", 1, u"Frame11", -1, 2610, 315, 720, 240, u"文字色："},
    {K::ColorButton, u"Command9", 1, u"Frame11", -1, 3285, 255, 1275, 300, u"", NoFlag, 0x00FFFF},
    {K::Label, u"Label9", -1, u"Frame11", -1, 525, 930, 1425, 255, u"フォントオプション："},
    {K::DropDown, u"Combo3", -1, u"Frame11", -1, 2055, 885, 3765, kListHeight,
     u"ゴシック体\n明朝体\n漢字はゴシック、それ以外は明朝\n"
     u"漢字は明朝、それ以外はゴシック\n英数字はゴシック、それ以外は明朝"},
    {K::CheckBox, u"Check4", -1, u"Frame11", -1, 2175, 1320, 3600, 210, u"太字（表示の不具合はサポート対象外）"},
    {K::Frame, u"Frame12", -1, u"Frame1", 3, 330, 2370, 7485, 2040,
     u"「次は」の表示設定(データの最初は「次は」は表示されません)"},
    {K::Label, u"Label17", -1, u"Frame12", -1, 330, 330, 1800, 255, u"「次は」表示オプション："},
    {K::DropDown, u"Combo6", -1, u"Frame12", -1, 2160, 300, 4095, kListHeight,
     u"「次は」表示なし\n「次は」を表示（「は」が小さい）\n「次は」を表示（同じ大きさ）"},
    {K::Label, u"Label8", 2, u"Frame12", -1, 2160, 810, 1380, 240, u"「次は」の文字色："},
    {K::ColorButton, u"Command9", 2, u"Frame12", -1, 3570, 750, 1275, 300, u"", NoFlag, 0x00FFFF},
    {K::Label, u"Label16", -1, u"Frame12", -1, 615, 1215, 1425, 255, u"フォントオプション："},
    {K::DropDown, u"Combo5", -1, u"Frame12", -1, 2145, 1170, 3765, kListHeight,
     u"すべてゴシック体\n「は」だけ明朝体\nすべて明朝体\n「は」だけゴシック体"},
    {K::CheckBox, u"Check5", -1, u"Frame12", -1, 2175, 1605, 3600, 210, u"太字（表示の不具合はサポート対象外）"},

    // Page 4: sounds, with two sub-pages on top of each other.
    {K::Label, u"Label1", 0, u"Frame1", 4, 225, 315, 1815, 270, u"系統設定時のサウンド："},
    {K::TextBox, u"txtSelectSound", 0, u"Frame1", 4, 2070, 285, 5385, 285, u""},
    {K::Button, u"cmdSelectSound", 0, u"Frame1", 4, 7500, 270, 435, 330, u"..."},
    {K::Label, u"Label1", 1, u"Frame1", 4, 255, 720, 1815, 270, u"リセット時のサウンド："},
    {K::TextBox, u"txtSelectSound", 1, u"Frame1", 4, 2070, 675, 5385, 285, u""},
    {K::Button, u"cmdSelectSound", 1, u"Frame1", 4, 7500, 660, 435, 330, u"..."},
    {K::PushOption, u"Option5", 1, u"Frame1", 4, 210, 1080, 2655, 375, u"送り・戻し時のサウンド...", Set},
    {K::PushOption, u"Option5", 0, u"Frame1", 4, 2865, 1080, 2655, 375, u"放送前のサウンド..."},
    {K::Frame, u"Frame2", 1, u"Frame1", 4, 180, 1530, 7725, 2925, u"送り・戻し時のサウンド"},
    {K::Frame, u"Frame8", -1, u"Frame2", 1, 165, 225, 7380, 660, u"再生方法"},
    {K::OptionButton, u"Option6", 0, u"Frame8", -1, 180, 210, 3690, 405,
     u"同期再生(サウンドが完全に再生された後で運賃切り替え)"},
    {K::OptionButton, u"Option6", 1, u"Frame8", -1, 4065, 210, 3120, 390,
     u"非同期再生(サウンドを再生しながら運賃切り替え)", Set},
    {K::OptionButton, u"Option2", 0, u"Frame2", 1, 165, 1020, 2520, 210, u"常に右記のサウンドを鳴らす", Set},
    {K::TextBox, u"txtSelectSound", 7, u"Frame2", 1, 2625, 945, 4575, 285, u""},
    {K::Button, u"cmdSelectSound", 7, u"Frame2", 1, 7230, 930, 435, 330, u"..."},
    {K::OptionButton, u"Option2", 1, u"Frame2", 1, 165, 1275, 7335, 450,
     u"運賃データ(*.hy3)の特定の列のデータから判断して、以下の指定したサウンドを鳴らす（指定した列のデータの内容が"
     u"1～3以外の場合はサウンドは鳴りません）"},
    // "運賃データの [list] 列目 のデータが、": the lines step round Combo1.
    {K::Label, u"Label1", 2, u"Frame2", 1, 165, 1800, 1320, 975, u"運賃データの\n\n　　　　　列目\n\nのデータが、"},
    {K::DropDown, u"Combo1", -1, u"Frame2", 1, 240, 2115, 840, kListHeight, u""},
    {K::Label, u"Label1", 3, u"Frame2", 1, 1605, 1815, 870, 270, u"「1」の場合"},
    {K::TextBox, u"txtSelectSound", 8, u"Frame2", 1, 2505, 1770, 4635, 285, u""},
    {K::Button, u"cmdSelectSound", 8, u"Frame2", 1, 7185, 1755, 435, 330, u"..."},
    {K::Label, u"Label1", 4, u"Frame2", 1, 1605, 2190, 855, 270, u"「2」の場合"},
    {K::TextBox, u"txtSelectSound", 9, u"Frame2", 1, 2505, 2145, 4635, 285, u""},
    {K::Button, u"cmdSelectSound", 9, u"Frame2", 1, 7185, 2145, 435, 330, u"..."},
    {K::Label, u"Label1", 5, u"Frame2", 1, 1605, 2550, 885, 270, u"「3」の場合"},
    {K::TextBox, u"txtSelectSound", 10, u"Frame2", 1, 2520, 2520, 4620, 285, u""},
    {K::Button, u"cmdSelectSound", 10, u"Frame2", 1, 7185, 2520, 435, 330, u"..."},
    {K::Frame, u"Frame2", 0, u"Frame1", 4, 180, 1530, 7725, 2925,
     u"放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。"},
    {K::Frame, u"Frame9", -1, u"Frame2", 0, 255, 240, 7290, 720, u"再生方法"},
    {K::OptionButton, u"Option7", 0, u"Frame9", -1, 195, 225, 3600, 405,
     u"同期再生(サウンドが完全に再生された後で放送開始)", Set},
    {K::OptionButton, u"Option7", 1, u"Frame9", -1, 4005, 225, 3135, 420,
     u"非同期再生(サウンドを再生しながら放送開始)"},
    {K::OptionButton, u"Option2", 2, u"Frame2", 0, 120, 1095, 2520, 210, u"常に右記のサウンドを鳴らす", Set},
    {K::TextBox, u"txtSelectSound", 3, u"Frame2", 0, 2580, 1020, 4575, 285, u""},
    {K::Button, u"cmdSelectSound", 3, u"Frame2", 0, 7185, 1005, 435, 330, u"..."},
    {K::OptionButton, u"Option2", 3, u"Frame2", 0, 120, 1395, 7410, 375,
     u"放送データ(*.Tp.csv)内のフラグから判断して、以下の指定したサウンドを鳴らす（フラグの内容が1～3以外の場合は"
     u"サウンドは鳴りません）"},
    {K::Label, u"Label1", 9, u"Frame2", 0, 105, 1905, 915, 270, u"「1」の場合"},
    {K::TextBox, u"txtSelectSound", 4, u"Frame2", 0, 1005, 1845, 6135, 285, u""},
    {K::Button, u"cmdSelectSound", 4, u"Frame2", 0, 7185, 1800, 435, 330, u"..."},
    {K::Label, u"Label1", 10, u"Frame2", 0, 105, 2235, 855, 270, u"「2」の場合"},
    {K::TextBox, u"txtSelectSound", 5, u"Frame2", 0, 1005, 2175, 6135, 285, u""},
    {K::Button, u"cmdSelectSound", 5, u"Frame2", 0, 7185, 2145, 435, 330, u"..."},
    {K::Label, u"Label1", 11, u"Frame2", 0, 105, 2565, 885, 270, u"「3」の場合"},
    {K::TextBox, u"txtSelectSound", 6, u"Frame2", 0, 1005, 2520, 6135, 285, u""},
    {K::Button, u"cmdSelectSound", 6, u"Frame2", 0, 7185, 2490, 435, 330, u"..."},
    {K::Label, u"Label1", 7, u"Frame1", 4, 255, 4500, 6240, 450,
     u"「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、あらかじめご了承ください。"},

    // Page 5: ticket preview. Places without a given size are ours.
    {K::CheckBox, u"chkUseSeiriPrev", -1, u"Frame1", 5, 330, 225, 3600, 255, u"整理券プレビュー機能を使用する"},
    {K::Frame, u"Frame10", -1, u"Frame1", 5, 150, 540, 7740, 2640, u"整理券プラグイン設定", Disabled | Hidden},
    {K::Label, u"Label2", -1, u"Frame10", -1, 210, 270, 7350, 195,
     u"整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）："},
    {K::TextBox, u"txtSeiriPlgDir", -1, u"Frame10", -1, 225, 465, 6225, 300, u""},
    {K::Button, u"Command1", -1, u"Frame10", -1, 6465, 465, 525, 300, u"..."},
    // The system's symbol face draws its "r" as a cross; we write the cross itself.
    {K::Button, u"Command11", -1, u"Frame10", -1, 7035, 465, 525, 300, u"×"},
    {K::Label, u"Label11", -1, u"Frame10", -1, 195, 810, 4305, 195, u"上記プラグインのプロパティ："},
    {K::ListBox, u"List1", -1, u"Frame10", -1, 90, 1020, 4515, 1500, u""},
    {K::Label, u"Label13", -1, u"Frame10", -1, 4665, 810, 2955, 195, u"上記プラグインの特記事項："},
    {K::CommentBox, u"txtPlginComment", -1, u"Frame10", -1, 4665, 1005, 2955, 1515, u"", NoFlag, 0xC0C0C0},
    {K::Frame, u"Frame7", -1, u"Frame1", 5, 150, 3285, 7740, 1635,
     u"日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）", Disabled | Hidden},
    {K::OptionButton, u"Option4", 0, u"Frame7", -1, 240, 270, 7000, 240,
     u"システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）", Set},
    {K::OptionButton, u"Option4", 1, u"Frame7", -1, 240, 540, 7000, 240,
     u"システムの日付を使用（系統設定した時点の日付を保持）"},
    {K::Label, u"Label14", -1, u"Frame7", -1, 540, 810, 7050, 390,
     u"系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を行いません。"},
    {K::OptionButton, u"Option4", 2, u"Frame7", -1, 240, 1245, 1950, 240, u"右記の日付に固定"},
    {K::Label, u"Label10", -1, u"Frame7", -1, 2250, 1215, 1350, 300, u"", Framed},
    {K::Button, u"Command7", -1, u"Frame7", -1, 3705, 1200, 1350, 330, u"日付選択..."},
};

} // namespace

// Hands out the table in its written order, so a caller that walks it once meets a frame before
// the controls inside it and can look the container up among the rows already seen. A row is
// identified by name and index together: Frame1 alone stands for six pages, and Option3 for eight
// buttons spread over four frames. The rows are read-only; whatever changes while the dialog is
// open has to be kept in the widgets, not here.
std::span<const ControlSpec> controls()
{
    // The span takes its length from the array, so a new row needs no count to be updated. It
    // copies nothing, and as the array has static storage the span and references to its rows stay
    // valid for the whole run of the program.
    return kControls;
}

// Turns a row's twips into the rect for its widget. The result is relative to the row's container,
// as the table's numbers are, and no offset of the enclosing frames is added; it suits setGeometry
// on a child of that container. To get a place on the dialog, add up the containers: Option3 7
// lies in Frame6 0, which lies in Frame4, which lies on page 1. Flags play no part, so a row
// marked Hidden gets its rect like the others.
QRect pixelRect(const ControlSpec& spec)
{
    // All four numbers are converted one by one. At 96 dpi a pixel is 15 twips, so Check1 at 285,
    // 315 with size 2835 by 210 comes to 19, 21 and 189 by 14 pixels, and a list of height 300 to
    // 20. Not every number divides evenly: the page width 8000 is 533 and a third, so the rounding
    // in Twips::toPixels decides. Because the width is converted apart from the left edge, the
    // right edge can differ by a pixel from the converted sum of both.
    return QRect(Twips::toPixels(spec.left), Twips::toPixels(spec.top), Twips::toPixels(spec.width),
                 Twips::toPixels(spec.height));
}

} // namespace OptionLayout
