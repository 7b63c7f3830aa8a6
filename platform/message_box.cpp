// SPDX-License-Identifier: MIT
#include "platform/message_box.h"

#include "platform/dialog_seam.h"

#include <QApplication>
#include <QMessageBox>

namespace MsgBox {
namespace {

// Shows message boxes through QMessageBox, translating the module's own icons, buttons and answers
// to Qt's and back. In test mode no window opens: show() records the request and takes the next
// queued answer, or the first button's when none is queued. The flag, the queue and the record
// live in one TestState that testState() hands out by reference, so beginTestMode() and
// endTestMode() reset them together by assigning a fresh one.
struct TestState
{
    bool active = false;
    DialogSeam::AnswerQueue<Answer> answers;
    QList<Request> shown;
};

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
    // Ok has no case of its own and lands here.
    default:
        return Answer::Ok;
    }
}

} // namespace

QString defaultCaption()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

Answer show(const Request& request)
{
    TestState& state = testState();
    if (state.active) {
        state.shown.append(request);
        return state.answers.take().value_or(firstButton(request.buttons));
    }
    // exec() runs its own event loop until the box is answered, so timers and other events are
    // still handled while the caller waits.
    QMessageBox box(toQt(request.icon), request.caption.isEmpty() ? defaultCaption() : request.caption,
                    request.text, toQt(request.buttons), request.owner);
    return fromQt(box.exec());
}

void plain(QWidget* owner, const QString& text)
{
    show(Request{owner, text, QString(), Icon::None, Buttons::Ok});
}

// Switches test mode on by itself; unlike beginTestMode() it keeps the answers and requests
// already held.
void setNextAnswer(Answer answer)
{
    testState().active = true;
    testState().answers.push(answer);
}

void beginTestMode()
{
    testState() = TestState{};
    testState().active = true;
}

void endTestMode()
{
    // Recorded requests go too, so a test must read shown() before this.
    testState() = TestState{};
}

bool inTestMode()
{
    return testState().active;
}

const QList<Request>& shown()
{
    return testState().shown;
}

void clearShown()
{
    testState().shown.clear();
}

} // namespace MsgBox
