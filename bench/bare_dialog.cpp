// The yardstick of the start-up benchmark: the dialog's widgets, at their
// places and with their captions, in a plain Qt window, with no model, no
// window search and no settings file. Closing it ends the program.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <map>
#include <string_view>

#include "dialog/config_layout.h"

namespace {

using snmpcfg::layout::Item;
using snmpcfg::layout::Kind;

// A string_view need not end in a NUL, so the length goes along with the pointer.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* MakeList(QWidget* parent, const Item& item) {
    auto* list = new QComboBox(parent);
    // Empty entries add no row, so a list with fewer texts than slots shows no blank choices.
    for (std::string_view text : item.items)
        if (!text.empty()) list->addItem(Text(text));
    list->setEditable(item.kind == Kind::ComboBox);
    return list;
}

QWidget* MakeRadioGroup(QWidget* parent, const Item& item) {
    auto* group = new QGroupBox(Text(item.text), parent);
    // Unlike MakeList, this makes a button for each entry, empty ones too. The index also picks
    // the left edge, so items may hold no more entries than kVersionChoiceLeft.
    for (std::size_t i = 0; i < item.items.size(); ++i) {
        auto* choice = new QRadioButton(Text(item.items[i]), group);
        choice->setGeometry(
            snmpcfg::layout::kVersionChoiceLeft[i], snmpcfg::layout::kVersionChoiceTop,
            snmpcfg::layout::kVersionChoiceWidth, snmpcfg::layout::kVersionChoiceHeight);
        choice->setChecked(i == 0);
    }
    return group;
}

QWidget* MakeWidget(QWidget* parent, const Item& item) {
    switch (item.kind) {
        case Kind::Panel: return new QFrame(parent);
        case Kind::ScrollBox: {
            auto* box = new QScrollArea(parent);
            // The scroll area owns this inner widget. main looks it up through widget() and
            // parents the box's children to it, so it must be set here.
            box->setWidget(new QWidget);
            box->setWidgetResizable(true);
            return box;
        }
        case Kind::StatusBar: {
            auto* bar = new QWidget(parent);
            new QLabel(bar);
            new QLabel(bar);
            return bar;
        }
        case Kind::GroupBox: return new QGroupBox(Text(item.text), parent);
        case Kind::Label: return new QLabel(Text(item.text), parent);
        case Kind::Edit: return new QLineEdit(Text(item.text), parent);
        case Kind::MaskedEdit: {
            auto* edit = new QLineEdit(parent);
            edit->setEchoMode(QLineEdit::Password);
            return edit;
        }
        case Kind::ComboBox:
        case Kind::DropDownList: return MakeList(parent, item);
        case Kind::RadioGroup: return MakeRadioGroup(parent, item);
        case Kind::Button: return new QPushButton(Text(item.text), parent);
        case Kind::Window: break;
    }
    // Only Kind::Window gets here among the kinds named above; it ends as a plain widget.
    return new QWidget(parent);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Dialog);
    window.setWindowTitle(Text(snmpcfg::layout::kWindowCaption));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    window.setFont(font);
    window.setFixedSize(snmpcfg::layout::kClientWidth, snmpcfg::layout::kClientHeight);
    // The keys are views of the names in kItems, not copies, so that table must outlive the map.
    std::map<std::string_view, QWidget*> byName;
    // A parent must stand before its children in kItems: at() throws std::out_of_range for a name
    // not yet entered.
    for (const Item& item : snmpcfg::layout::kItems) {
        QWidget* parent = &window;
        if (!item.parent.empty()) {
            parent = byName.at(item.parent);
            // Children of a scroll area belong on its inner widget; placed on the area itself they
            // would not scroll.
            if (auto* box = qobject_cast<QScrollArea*>(parent)) parent = box->widget();
        }
        QWidget* widget = MakeWidget(parent, item);
        widget->setGeometry(item.left, item.top, item.width, item.height);
        widget->setEnabled(item.enabled);
        byName.emplace(item.name, widget);
    }
    // Shown only once all children exist, since Qt leaves a child added to a visible parent hidden
    // until it is shown itself.
    window.show();
    return application.exec();
}
