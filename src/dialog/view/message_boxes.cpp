#include "dialog/view/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "dialog/view/view_text.h"
#include "settings/settings_folder.h"

namespace snmpcfg {

QString ApplicationTitleOf(const std::string& programPath) {
    std::string name = programPath.substr(programPath.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    // The first letter stands as a capital, as in "Snmpcfg".
    const QString title = ToQString(name);
    return title.left(1).toUpper() + title.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitleOf(ProgramPath());
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

void ShowErrorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ToQString(ErrorBoxText(message)),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowDialogMessage(QWidget* parent, const std::string& text) {
    QMessageBox box(parent);
    box.setWindowTitle(ApplicationTitle());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace snmpcfg
