#include "dialog/view/message_boxes.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <utility>

#include "dialog/view/view_text.h"
#include "settings/record/settings_folder.h"

namespace snmpcfg {

QString ApplicationTitleOf(const std::string& programPath) {
    // The file name up to its first ".", the first letter a capital: "Snmpcfg".
    const QString title = QFileInfo(ToQString(programPath)).baseName();
    return title.left(1).toUpper() + title.mid(1).toLower();
}

QString ApplicationTitle() { return ApplicationTitleOf(ProgramPath()); }

namespace {

std::function<void(QMessageBox&)>& Answerer() {
    static std::function<void(QMessageBox&)> answer;
    return answer;
}

// Runs the box modally. An answerer gets it from the box's own event loop:
// a timer of no delay fires at the loop's first turn, when the box is up.
void RunModal(QMessageBox& box) {
    if (const std::function<void(QMessageBox&)>& answer = Answerer()) {
        QTimer::singleShot(0, &box, [&box, answer] { answer(box); });
    }
    box.exec();
}

}  // namespace

void AnswerMessageBoxesWith(std::function<void(QMessageBox&)> answer) {
    Answerer() = std::move(answer);
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

void ShowErrorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ToQString(ErrorBoxText(message)),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    RunModal(box);
}

namespace {

// Qt draws the informative text in a smaller font only on macOS; here the
// reason gets one too, so that the message stays the first thing read. A
// reason may hold a file name with "<" in it: it is no markup either.
void ShowReasonBeneath(QMessageBox& box, const std::string& reason) {
    box.setInformativeText(ToQString(reason));
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (label == nullptr) return;
    label->setTextFormat(Qt::PlainText);
    QFont smaller = label->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
    label->setFont(smaller);
    // The box would otherwise wrap a file name after every few words; up to
    // about sixty characters it stays on one line.
    const QFontMetrics metrics(smaller);
    label->setMinimumWidth(
        qMin(metrics.horizontalAdvance(label->text()) + 1, 60 * metrics.averageCharWidth()));
}

}  // namespace

void ShowDialogMessage(QWidget* parent, const std::string& text, const std::string& reason) {
    QMessageBox box(parent);
    box.setWindowTitle(ApplicationTitle());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    if (!reason.empty()) ShowReasonBeneath(box, reason);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    RunModal(box);
}

}  // namespace snmpcfg
