// The dialog as assistive technology sees it: the tree of QAccessible
// interfaces that Qt hands to the screen reader bridge, walked from the
// window down. Names, roles and states are read from that tree only, never
// from the widgets, so a control that the tree misses or misnames fails here.

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/control_names.h"
#include "stored_settings.h"
#include "window_fixture.h"

namespace snmpcfg::test {

namespace {

// Every node below `root`, depth first, reached through child() only.
void Walk(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& nodes) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr || !child->isValid()) continue;
        nodes.push_back(child);
        Walk(child, nodes);
    }
}

// A control as the tree must show it: its accessible name, role, and the
// control of the layout that it stands for. This is the one place that pins
// which caption names which control.
struct Expected {
    const char* name;
    QAccessible::Role role;
    std::string_view control;
};

constexpr QAccessible::Role kEdit = QAccessible::EditableText;
constexpr QAccessible::Role kList = QAccessible::ComboBox;
constexpr QAccessible::Role kChoice = QAccessible::RadioButton;
constexpr QAccessible::Role kButton = QAccessible::PushButton;
constexpr QAccessible::Role kGroup = QAccessible::Grouping;

const Expected kControls[] = {
    {"IP", kEdit, names::ED_IP},
    {"Port", kEdit, names::ED_Port},
    {"Read Community String", kEdit, names::ED_RComm},
    {"Write Community String", kEdit, names::ED_WComm},
    {"Security Name", kList, names::CB_UserName},
    {"Auth Protocol", kList, names::CB_AuthProtocol},
    {"Auth Password", kEdit, names::ED_AuthPassword},
    {"Context Engine ID", kEdit, names::ED_ContextID},
    {"Security Level", kList, names::CB_SecurityLevel},
    {"Priv Protocol", kList, names::CB_PrivProtocol},
    {"Priv Password", kEdit, names::ED_PrivPassword},
    {"Context Name", kEdit, names::ED_ContextName},
    {"SNMP Protocol Version", kGroup, names::RG_SNMPProtoclVersion},
    {"SNMPv1", kChoice, names::kVersionChoices[0]},
    {"SNMPv2c", kChoice, names::kVersionChoices[1]},
    {"SNMPv3", kChoice, names::kVersionChoices[2]},
    {"OK", kButton, names::BitBtn1},
    {"Cancel", kButton, names::BitBtn2},
};

// The labels that name a node: the targets of its label relations.
std::vector<QAccessibleInterface*> LabelsOf(QAccessibleInterface* node) {
    std::vector<QAccessibleInterface*> labels;
    for (const auto& [label, relation] : node->relations(QAccessible::Label)) labels.push_back(label);
    return labels;
}

// What a screen reader announces a control by: the label that labels it,
// or else its own name (a list's own name is its current item).
QString Caption(QAccessibleInterface* node) {
    const auto labels = LabelsOf(node);
    if (labels.size() == 1 && labels.front()->role() == QAccessible::StaticText)
        return labels.front()->text(QAccessible::Name);
    return node->text(QAccessible::Name);
}

// What a password box may show of its text: nothing, or masking stars.
bool OnlyStars(const QString& shown) {
    return std::ranges::all_of(shown, [](QChar c) { return c == u'*'; });
}

}  // namespace

class AccessibilityTest : public WindowFixture {
    Q_OBJECT

private:
    std::vector<QAccessibleInterface*> Tree() const {
        std::vector<QAccessibleInterface*> nodes;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window_.get());
        if (root == nullptr) qFatal("the window has no accessible interface");
        Walk(root, nodes);
        return nodes;
    }

    // The nodes of the tree with that caption and role.
    std::vector<QAccessibleInterface*> Nodes(const QString& caption, QAccessible::Role role) const {
        std::vector<QAccessibleInterface*> found;
        for (QAccessibleInterface* node : Tree()) {
            if (node->role() == role && Caption(node) == caption) found.push_back(node);
        }
        return found;
    }

    // Types into the password box of that name as the user would.
    void TypePassword(std::string_view control, const QString& typed) {
        auto* box = Find<QLineEdit>(control);
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
    }

private slots:
    void cleanup() { window_.reset(); }

    void everyControlIsInTheTreeUnderItsCaptionWithItsRole() {
        Open();
        for (const Expected& control : kControls) {
            const auto nodes = Nodes(QString::fromUtf8(control.name), control.role);
            QVERIFY2(nodes.size() == 1, control.name);
            QVERIFY2(nodes.front()->object() != nullptr, control.name);
            QCOMPARE(nodes.front()->object()->objectName(), QString::fromUtf8(control.control));
        }
    }

    void eachFieldIsLabelledByItsOwnCaptionAlone() {
        Open();
        for (const Expected& control : kControls) {
            const auto nodes = Nodes(QString::fromUtf8(control.name), control.role);
            QVERIFY2(nodes.size() == 1, control.name);
            const auto labels = LabelsOf(nodes.front());
            if (control.role == kChoice) {
                // A choice is labelled by its group's title, which the screen
                // reader says once as the group is entered.
                QVERIFY2(labels.size() == 1 && labels.front()->role() == kGroup, control.name);
                continue;
            }
            const bool field = control.role == kEdit || control.role == kList;
            QVERIFY2(labels.size() == (field ? 1U : 0U), control.name);
            if (!field) continue;
            QCOMPARE(labels.front()->role(), QAccessible::StaticText);
            const auto labelled = labels.front()->relations(QAccessible::Labelled);
            QVERIFY2(labelled.size() == 1 && labelled.front().first->object() == nodes.front()->object(),
                     control.name);
        }
    }

    void windowIsTheOnlyFrameAndItsPanelsAreGroupings() {
        Open();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(window_.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QVERIFY(window->state().active);
        for (QAccessibleInterface* node : Tree()) {
            QVERIFY2(node->role() != QAccessible::Window && node->role() != QAccessible::Border,
                     qPrintable(node->text(QAccessible::Name)));
        }
        for (std::string_view holder :
             {names::Panel1, names::GroupBox1, names::GroupBox2, names::GroupBox3}) {
            QCOMPARE(QAccessible::queryAccessibleInterface(Find(holder))->role(), kGroup);
        }
    }

    void listsReadTheirShownTextAsValue() {
        Open(StoredV3());
        const char* const rows[][2] = {
            {"Security Name", "admin"},
            {"Auth Protocol", "HMACMD5"},
            {"Priv Protocol", "CBC_DES"},
            {"Security Level", "AuthPriv"},
        };
        for (const auto& [name, shown] : rows) {
            const auto nodes = Nodes(QString::fromLatin1(name), kList);
            QVERIFY2(nodes.size() == 1, name);
            QCOMPARE(nodes.front()->text(QAccessible::Value), QString::fromLatin1(shown));
        }
    }

    // A list that only picks is named by its current item, and that item,
    // and no other, is selected in its drop-down list.
    void listsNameAndSelectTheirCurrentItem() {
        Open(StoredV3());
        const char* const rows[][2] = {
            {"Auth Protocol", "HMACMD5"},
            {"Priv Protocol", "CBC_DES"},
            {"Security Level", "AuthPriv"},
        };
        for (const auto& [caption, current] : rows) {
            const auto nodes = Nodes(QString::fromLatin1(caption), kList);
            QVERIFY2(nodes.size() == 1, caption);
            QCOMPARE(nodes.front()->text(QAccessible::Name), QString::fromLatin1(current));
            QAccessibleInterface* items = nodes.front()->child(0);
            QVERIFY2(items != nullptr && items->childCount() == 3, caption);
            for (int i = 0; i < items->childCount(); ++i) {
                QAccessibleInterface* item = items->child(i);
                QCOMPARE(bool(item->state().selected),
                         item->text(QAccessible::Name) == QString::fromLatin1(current));
            }
        }
    }

    void enabledStatesFollowTheVersionAndProtocols_data() {
        QTest::addColumn<bool>("v3");
        QTest::addColumn<QStringList>("disabled");
        const QStringList v3Fields = {"Security Name",     "Auth Protocol", "Auth Password",
                                      "Context Engine ID", "Priv Protocol", "Priv Password",
                                      "Context Name"};
        QTest::newRow("SNMPv1") << false << QStringList{"IP", "Security Level"} + v3Fields;
        QTest::newRow("SNMPv3, HMACMD5 and CBC_DES")
            << true
            << QStringList{"IP", "Security Level", "Read Community String",
                           "Write Community String"};
    }
    void enabledStatesFollowTheVersionAndProtocols() {
        QFETCH(bool, v3);
        QFETCH(QStringList, disabled);
        Open(v3 ? StoredV3() : DeviceSettings{});
        for (const Expected& control : kControls) {
            const QString name = QString::fromUtf8(control.name);
            const auto nodes = Nodes(name, control.role);
            QVERIFY2(nodes.size() == 1, control.name);
            QVERIFY2(bool(nodes.front()->state().disabled) == disabled.contains(name),
                     control.name);
        }
    }

    void passwordBoxesRevealNoText() {
        Open(StoredV3());
        const QString secret = QStringLiteral("s3cr3t pass");
        TypePassword(names::ED_AuthPassword, secret);
        TypePassword(names::ED_PrivPassword, secret);
        QCOMPARE(window_->Form().ED_AuthPassword.Text(), secret.toStdString());
        for (const char* name : {"Auth Password", "Priv Password"}) {
            const auto nodes = Nodes(QString::fromLatin1(name), kEdit);
            QVERIFY2(nodes.size() == 1, name);
            QAccessibleInterface* box = nodes.front();
            QVERIFY(box->state().passwordEdit);
            // The value is masked: one star for each character, nothing else.
            QCOMPARE(box->text(QAccessible::Value), QString(secret.size(), u'*'));
            for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description,
                                                 QAccessible::Help, QAccessible::Accelerator}) {
                QVERIFY2(!box->text(kind).contains(secret), name);
            }
            QAccessibleTextInterface* text = box->textInterface();
            QVERIFY2(text != nullptr, name);
            QVERIFY2(OnlyStars(text->text(0, text->characterCount())), name);
            int start = 0;
            int end = 0;
            for (int offset = 0; offset < secret.size(); ++offset) {
                for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                            QAccessible::LineBoundary}) {
                    QVERIFY(OnlyStars(text->textAtOffset(offset, boundary, &start, &end)));
                    QVERIFY(OnlyStars(text->textBeforeOffset(offset, boundary, &start, &end)));
                    QVERIFY(OnlyStars(text->textAfterOffset(offset, boundary, &start, &end)));
                }
            }
        }
    }

    // A screen reader joins a box's attribute runs into the text it speaks:
    // a box without attributes is one run over all of its text, wherever it
    // is asked.
    void editBoxTextIsOneAttributeRun() {
        Open(StoredV3());
        const char* const rows[][2] = {
            {"IP", "10.1.2.3"},
            {"Port", "161"},
            {"Read Community String", "public"},
        };
        for (const auto& [caption, shown] : rows) {
            const auto nodes = Nodes(QString::fromLatin1(caption), kEdit);
            QVERIFY2(nodes.size() == 1, caption);
            QAccessibleTextInterface* text = nodes.front()->textInterface();
            QVERIFY2(text != nullptr, caption);
            QCOMPARE(text->text(0, text->characterCount()), QString::fromLatin1(shown));
            for (int offset = 0; offset < text->characterCount(); ++offset) {
                int start = -1;
                int end = -1;
                QVERIFY2(text->attributes(offset, &start, &end).isEmpty(), caption);
                QCOMPARE(text->text(start, end), QString::fromLatin1(shown));
            }
        }
    }

    // The group's one child is the holder of the choices, named as the group
    // (a screen reader then says the title once, as the choice's label); the
    // choices tell and change their checked state on the bus.
    void versionChoicesAreHeldUnderTheGroupsNameAndToggle() {
        Open(StoredV3());
        const auto groups = Nodes(QStringLiteral("SNMP Protocol Version"), kGroup);
        QVERIFY(groups.size() == 1);
        QCOMPARE(groups.front()->childCount(), 1);
        QAccessibleInterface* holder = groups.front()->child(0);
        QCOMPARE(holder->text(QAccessible::Name), groups.front()->text(QAccessible::Name));
        QCOMPARE(holder->role(), QAccessible::Client);
        QCOMPARE(holder->childCount(), 3);
        const auto first = Nodes(QStringLiteral("SNMPv1"), kChoice);
        const auto third = Nodes(QStringLiteral("SNMPv3"), kChoice);
        QVERIFY(first.size() == 1 && third.size() == 1);
        QVERIFY(first.front()->state().checkable && !first.front()->state().checked);
        QVERIFY(third.front()->state().checked);
        QAccessibleActionInterface* action = first.front()->actionInterface();
        QVERIFY(action != nullptr);
        action->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(first.front()->state().checked);
        QVERIFY(!third.front()->state().checked);
        QCOMPARE(window_->Form().RG_SNMPProtoclVersion.ItemIndex(), 0);
    }

    void rejectedPortEditCanBeReadFromTheStatusBar() {
        Open();
        auto* port = Find<QLineEdit>(names::ED_Port);
        port->setFocus(Qt::MouseFocusReason);
        port->setCursorPosition(3);
        QTest::keyClick(port, Qt::Key_9);  // a fourth digit is refused
        QCOMPARE(port->text(), QStringLiteral("161"));
        const QString complaint = QStringLiteral("Number is 1 ~255");
        bool read = false;
        for (QAccessibleInterface* node : Tree()) {
            read = read || node->text(QAccessible::Name) == complaint ||
                   node->text(QAccessible::Value) == complaint;
        }
        QVERIFY(read);
    }
};

}  // namespace snmpcfg::test

QTEST_MAIN(snmpcfg::test::AccessibilityTest)
#include "accessibility_test.moc"
