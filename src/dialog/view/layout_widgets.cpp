#include "dialog/view/layout_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QtMath>
#include <algorithm>
#include <limits>

#include "dialog/config_layout.h"
#include "dialog/view/accessible_role.h"
#include "dialog/view/caption_label.h"
#include "dialog/view/edit_accessibility.h"
#include "dialog/view/list_accessibility.h"
#include "dialog/view/view_text.h"

namespace snmpcfg {

namespace {

using layout::Item;
using layout::Kind;

QRect PlaceOf(const Item& item) { return {item.left, item.top, item.width, item.height}; }

// Group frames run through the middle of their title, so that controls placed
// a dozen pixels below a group's top stand inside the frame. The plain
// Windows look draws them so; other looks put the frame below the title.
void FrameThroughTitle(QGroupBox* group) {
    if (QStyle* look = QStyleFactory::create(QStringLiteral("Windows"))) {
        look->setParent(group);
        group->setStyle(look);
    }
}

// What a group box holds stands in a plain, unpainted container that covers
// it: Qt would otherwise label every control of the group by the group's
// title, and a screen reader should name a control by its own caption.
constexpr const char* kGroupContent = "content";

QWidget* MakeGroupBox(QWidget* parent, const Item& item) {
    auto* group = new QGroupBox(ToQString(item.text), parent);
    FrameThroughTitle(group);
    auto* content = new QWidget(group);
    SetAccessibleRole(*content, QAccessible::Client);  // a filler without a name
    content->setObjectName(QLatin1String(kGroupContent));
    content->setGeometry(0, 0, item.width, item.height);
    return group;
}

QWidget* MakeScrollBox(QWidget* parent) {
    auto* box = new QScrollArea(parent);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFocusPolicy(Qt::NoFocus);
    box->setWidgetResizable(true);
    box->setWidget(new QWidget);
    return box;
}

// Two sunken panels: the first 200 pixels wide, the second to the right edge.
QWidget* MakeStatusBar(QWidget* parent, const Item& item, LayoutWidgets& built) {
    auto* bar = new QWidget(parent);
    SetAccessibleRole(*bar, QAccessible::StatusBar);
    bar->setFont(QApplication::font());  // the system's font, not the dialog's
    const std::array<QRect, 2> places = {
        QRect(0, 0, layout::kStatusPanel0Width, item.height),
        QRect(layout::kStatusPanel0Width, 0, item.width - layout::kStatusPanel0Width, item.height)};
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(ToQString(names::kStatusPanels[i]));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(2);
        panel->setGeometry(places[i]);
        built.panels[i] = panel;
    }
    return bar;
}

QWidget* MakeLabel(QWidget* parent, const Item& item) {
    auto* label = new CaptionLabel(item.text, parent);
    // The widest captions ("Context Engine ID :") would run up to the box
    // beside them; spaces a pixel narrower keep a gap, as the layout has.
    QFont spacing;  // only the spacing is set: the rest comes from the window
    spacing.setWordSpacing(-1);
    label->setFont(spacing);
    // Labels size themselves to their one-line caption. One measure of the
    // line gives what QLabel's size hint finds by laying it out three times.
    const QFontMetricsF metrics(label->font());
    label->setGeometry(item.left, item.top, qCeil(metrics.horizontalAdvance(label->text())),
                       qCeil(metrics.height()));
    return label;
}

// A password box hides each character behind a "*"; Qt's looks draw a dot.
// A style sheet would say the same at many times the cost of polishing.
class StarMask : public QProxyStyle {
public:
    // In the look that every other box has, which may not be the desktop's.
    StarMask() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// No box limits the length of its text; Qt's line edits would cut it at 32,767.
void LiftLengthLimit(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

QWidget* MakeEdit(QWidget* parent, const Item& item) {
    auto* edit = new QLineEdit(parent);
    LiftLengthLimit(edit);
    edit->setText(ToQString(item.text));
    if (item.kind == Kind::MaskedEdit) {
        edit->setEchoMode(QLineEdit::Password);
        auto* look = new StarMask;
        look->setParent(edit);
        edit->setStyle(look);
    }
    return edit;
}

QWidget* MakeList(QWidget* parent, const Item& item) {
    auto* list = new QComboBox(parent);
    list->setFocusPolicy(Qt::StrongFocus);  // the wheel neither focuses a list nor picks from it
    for (std::string_view text : item.items) {
        if (!text.empty()) list->addItem(ToQString(text));
    }
    if (item.kind == Kind::ComboBox) {
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setCompleter(nullptr);  // the text is what the user typed
        LiftLengthLimit(list->lineEdit());
    }
    list->setCurrentIndex(-1);
    // The edit part of the editable box tells of its own changes.
    if (!list->isEditable()) AnnounceCurrentItem(list);
    PickItemsByTheirAction(list);
    return list;
}

QWidget* MakeVersionGroup(QWidget* parent, const Item& item, LayoutWidgets& built) {
    auto* group = new VersionGroup(ToQString(item.text), AccessibleCaption(item.text), parent);
    FrameThroughTitle(group);
    for (std::size_t i = 0; i < item.items.size(); ++i) {
        QRadioButton* choice =
            group->AddChoice(ToQString(item.items[i]),
                             QRect(layout::kVersionChoiceLeft[i], layout::kVersionChoiceTop,
                                   layout::kVersionChoiceWidth, layout::kVersionChoiceHeight));
        choice->setObjectName(ToQString(names::kVersionChoices[i]));
        choice->setAccessibleName(AccessibleCaption(item.items[i]));
    }
    built.version = group;
    return group;
}

QWidget* MakeButton(QWidget* parent, const Item& item) {
    auto* button = new QPushButton(ToQString(item.text), parent);
    button->setAutoDefault(false);  // Enter is the window's, not the button's
    return button;
}

QWidget* MakeWidget(QWidget* parent, const Item& item, LayoutWidgets& built) {
    switch (item.kind) {
        case Kind::Panel: {
            auto* panel = new QFrame(parent);
            SetAccessibleRole(*panel, QAccessible::Grouping);
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            panel->setLineWidth(1);
            return panel;
        }
        case Kind::ScrollBox: return MakeScrollBox(parent);
        case Kind::StatusBar: return MakeStatusBar(parent, item, built);
        case Kind::GroupBox: return MakeGroupBox(parent, item);
        case Kind::Label: return MakeLabel(parent, item);
        case Kind::Edit:
        case Kind::MaskedEdit: return MakeEdit(parent, item);
        case Kind::ComboBox:
        case Kind::DropDownList: return MakeList(parent, item);
        case Kind::RadioGroup: return MakeVersionGroup(parent, item, built);
        case Kind::Button: return MakeButton(parent, item);
        case Kind::Window: break;
    }
    return new QWidget(parent);
}

// Where the children of a control go: inside a scroll box or a group box,
// its content.
QWidget* ContentOf(QWidget* widget) {
    if (auto* box = qobject_cast<QScrollArea*>(widget)) return box->widget();
    if (auto* content =
            widget->findChild<QWidget*>(QLatin1String(kGroupContent), Qt::FindDirectChildrenOnly)) {
        return content;
    }
    return widget;
}

// Each field's label names it on the bus: the label is labelled-for the
// field and the field labelled-by the label, through Qt's buddy link. The
// labels' rich text holds no "&", so the link adds no shortcut: a label's
// mnemonic stays drawn and inert.
void LinkLabels(const LayoutWidgets& built) {
    for (const Item& item : layout::kItems) {
        if (item.label.empty()) continue;
        auto* label = built.Get<QLabel>(item.label);
        label->setAccessibleName(AccessibleCaption(layout::FieldCaption(item)));
        label->setBuddy(built.byName.at(item.name));
    }
}

// A field is named by its caption. The edit part of an editable list takes
// the typing, and a screen reader that reads it on its own names it by its
// own name: it carries the list's.
void NameField(QWidget& field, const QString& name) {
    field.setAccessibleName(name);
    if (auto* list = qobject_cast<QComboBox*>(&field); list != nullptr && list->lineEdit()) {
        list->lineEdit()->setAccessibleName(name);
    }
}

void CollectTabStops(LayoutWidgets& built) {
    std::vector<const Item*> stops;
    for (const Item& item : layout::kItems) {
        if (item.tabOrder >= 0) stops.push_back(&item);
    }
    std::ranges::sort(stops, {}, &Item::tabOrder);
    for (const Item* item : stops) built.tabStops.push_back(built.byName.at(item->name));
}

}  // namespace

LayoutWidgets BuildLayoutWidgets(QWidget& window) {
    InstallListAccessibility();
    InstallEditAccessibility();
    LayoutWidgets built;
    for (const Item& item : layout::kItems) {
        QWidget* parent = item.parent.empty() ? &window : ContentOf(built.byName.at(item.parent));
        QWidget* widget = MakeWidget(parent, item, built);
        widget->setObjectName(ToQString(item.name));
        if (item.kind != Kind::Label) widget->setGeometry(PlaceOf(item));
        widget->setEnabled(item.enabled);
        const std::string_view caption = layout::FieldCaption(item);
        if (!caption.empty()) NameField(*widget, AccessibleCaption(caption));
        built.byName.emplace(item.name, widget);
    }
    CollectTabStops(built);
    LinkLabels(built);
    return built;
}

}  // namespace snmpcfg
