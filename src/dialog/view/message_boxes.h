#pragma once
// The program's two kinds of message box.

#include <QString>
#include <functional>
#include <string>

class QMessageBox;
class QWidget;

namespace snmpcfg {

// The program file's name without its folder and without everything from its
// first ".", its first letter a capital and every letter after it in lower
// case: "Snmpcfg".
QString ApplicationTitle();
// The same for a given program path.
QString ApplicationTitleOf(const std::string& programPath);

// The standard error box: critical icon, one OK button, the application title
// as caption, and a full stop added when the message's last byte sorts after ".".
void ShowErrorBox(const std::string& message);
// The text that the standard error box shows for `message`.
std::string ErrorBoxText(const std::string& message);

// The dialog's message box: modal, no icon, one "OK" button, the application
// title as caption; Enter and Esc close it. A reason, where there is one,
// stands beneath the message as a second line in smaller text.
void ShowDialogMessage(QWidget* parent, const std::string& text, const std::string& reason = {});

// Who answers the boxes: the person, unless `answer` is given. Then each box
// that comes up from now on is handed to it once it is shown and modal,
// inside its own event loop, and `answer` closes it (with a key, as a person
// would). An empty function gives the boxes back to the person.
void AnswerMessageBoxesWith(std::function<void(QMessageBox&)> answer);

}  // namespace snmpcfg
