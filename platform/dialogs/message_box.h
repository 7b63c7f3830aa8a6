// SPDX-License-Identifier: MIT
// The one seam through which every message box of the system is shown. In test mode the boxes are
// answered from a queue and recorded (DialogSeam::Guard drops both); otherwise a real modal box is
// shown.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace MsgBox {

enum class Icon
{
    None,
    Information,
    Warning,
    Critical,
    Question
};
enum class Buttons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};
enum class Answer
{
    Ok,
    Cancel,
    Yes,
    No
};

struct Request
{
    QWidget* owner = nullptr;
    QString text;
    QString caption; ///< empty: the application's default caption
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

/// Shows the box (in test mode: records it and takes the next queued answer) and returns the button
/// pressed.
Answer show(const Request& request);

/// A plain box with an OK button only, no icon and the default caption.
void plain(QWidget* owner, const QString& text);

/// The caption a box with an empty caption gets: the application's display name.
QString defaultCaption();

/// Breaks every line of `text` that `fits` refuses at phrase boundaries, after "。", "、", "！",
/// "？" and after a run of full-width spaces, filling each line with as many whole phrases as fit.
/// A phrase that does not fit by itself stands on a line of its own. Lines are joined with "\n".
QString breakAtPhrases(const QString& text, const std::function<bool(QStringView)>& fits);

// --- test seam ---------------------------------------------------------------------------------

/// Queues the answer of the next box and starts test mode, in which no real box is shown. With
/// nothing queued a test box answers the first button of its set.
void setNextAnswer(Answer answer);

/// Starts recording: every later box is answered from the queue and kept in shown().
void beginTestMode();
void endTestMode();
bool inTestMode();

/// The boxes shown since beginTestMode() or the last clearShown().
const QList<Request>& shown();
void clearShown();

} // namespace MsgBox
