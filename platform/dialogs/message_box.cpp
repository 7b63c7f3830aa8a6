// SPDX-License-Identifier: MIT
#include "platform/dialogs/message_box.h"

#include "platform/dialogs/dialog_seam.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

namespace MsgBox {
namespace {

using TestState = DialogSeam::Recorder<DialogSeam::AnswerQueue<Answer>, Request>;

TestState& testState()
{
    return DialogSeam::state<TestState>();
}

Answer firstButton(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    }
    return Answer::Ok;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

Answer fromQt(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

bool endsPhrase(QChar c)
{
    return c == u'。' || c == u'、' || c == u'！' || c == u'？' || c == u'　';
}

/// The pieces of one line, each ending after a phrase mark or a run of full-width spaces.
QStringList phrases(const QString& line)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A run of marks or spaces stays with the phrase it ends.
        if (endsPhrase(line[i]) && (i + 1 == line.size() || !endsPhrase(line[i + 1]))) {
            pieces.append(line.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < line.size())
        pieces.append(line.mid(start));
    return pieces;
}

/// The width the box gives its text before it wraps the text itself: half the screen, at most 500
/// pixels, less the icon and the margins.
int screenWidth(const QWidget* owner)
{
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().width() : 1024;
}

int textWidthBudget(const QWidget* owner)
{
    constexpr int kIconAndMargins = 100;
    return std::min(screenWidth(owner) / 2, 500) - kIconAndMargins;
}

} // namespace

QString breakAtPhrases(const QString& text, const std::function<bool(QStringView)>& fits)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList out;
    for (const QString& line : text.split(lineEnd)) {
        if (fits(line)) {
            out.append(line);
            continue;
        }
        // A line broken after a run of full-width spaces does not keep them at its end.
        const auto withoutTrailingSpaces = [](QString s) {
            while (s.endsWith(u'　'))
                s.chop(1);
            return s;
        };
        QString current;
        for (const QString& piece : phrases(line)) {
            if (!current.isEmpty() && !fits(withoutTrailingSpaces(current + piece))) {
                out.append(withoutTrailingSpaces(current));
                current.clear();
            }
            current += piece;
        }
        out.append(current);
    }
    return out.join(u'\n');
}

QString defaultCaption()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

Answer show(const Request& request)
{
    TestState& state = testState();
    if (state.active) {
        state.requests.append(request);
        return state.answers.take().value_or(firstButton(request.buttons));
    }
    QMessageBox box(toQt(request.icon), request.caption.isEmpty() ? defaultCaption() : request.caption, QString(),
                    toQt(request.buttons), request.owner);
    // Japanese has no spaces, so the box would break a long line after any character (and leave
    // "ん。" alone on the last line); broken at its phrases first, every line fits the box as it is.
    const QFontMetrics metrics(box.font());
    const int budget = textWidthBudget(request.owner);
    const QString text = breakAtPhrases(
        request.text, [&](QStringView line) { return metrics.horizontalAdvance(line.toString()) <= budget; });
    box.setText(text);
    // A phrase longer than that gets a box wide enough for it, as far as the screen allows.
    int longest = 0;
    for (const QString& line : text.split(u'\n'))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    if (longest > budget) {
        const int widest = screenWidth(request.owner) - 200;
        box.setStyleSheet(
            QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(std::min(longest + 2, widest)));
    }
    return fromQt(box.exec());
}

void plain(QWidget* owner, const QString& text)
{
    show(Request{owner, text, QString(), Icon::None, Buttons::Ok});
}

void setNextAnswer(Answer answer)
{
    testState().queue().push(answer);
}

void beginTestMode()
{
    testState().begin();
}

void endTestMode()
{
    testState().end();
}

bool inTestMode()
{
    return testState().active;
}

const QList<Request>& shown()
{
    return testState().requests;
}

void clearShown()
{
    testState().requests.clear();
}

} // namespace MsgBox
