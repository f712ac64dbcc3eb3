// The dialog window on the offscreen platform: its widgets, keys, focus and
// the way user actions reach the model and the model reaches the widgets.

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dialog/config_layout.h"
#include "dialog/control_names.h"
#include "message_box_catcher.h"
#include "stored_settings.h"
#include "window_fixture.h"

namespace snmpcfg::test {

namespace {

// The layout name of a widget: its own, or that of the control it belongs to
// (a choice of the radio group, the edit part of a combo box).
QString ControlName(const QWidget* widget) {
    // Climbs from the widget through its parents until a name matches. Focus inside an editable
    // list sits on its inner edit, for example, and is reported as the list.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const std::string name = widget->objectName().toStdString();
        for (const layout::Item& item : layout::kItems) {
            if (item.name == name) return widget->objectName();
        }
        // The radio choices are looked up apart from kItems, so a focused choice is reported by
        // its own name and not by that of the group around it.
        if (std::ranges::find(names::kVersionChoices, name) != names::kVersionChoices.end()) {
            return widget->objectName();
        }
    }
    // A null widget, or one with no named control above it, gives an empty string. Focused()
    // therefore gives an empty string when nothing has the focus.
    return {};
}

// Whether the label draws ink below its text's baseline under the
// characters [from, to) of its caption. In characters without descenders
// only an underline puts ink there.
bool InkBelowBaseline(QLabel& label, int from, int to) {
    const QImage image = label.grab().toImage();
    // The grabbed image is in device pixels while font metrics are in logical ones, so the
    // coordinates below are multiplied by this ratio before they index the image.
    const qreal scale = image.devicePixelRatio();
    const QFontMetricsF metrics(label.font(), &label);
    const QRectF text = label.contentsRect();
    // The span runs from the advance of the text before `from` to the advance of the text before
    // `to`. It is cut by one pixel at both ends so that ink of a neighbouring character, such as
    // the end of its underline, is not counted.
    const qreal left = text.left() + metrics.horizontalAdvance(label.text().left(from)) + 1;
    const qreal right = text.left() + metrics.horizontalAdvance(label.text().left(to)) - 1;
    // The top right pixel serves as the background, which holds as long as the caption leaves that
    // corner empty.
    const int background = qGray(image.pixel(image.width() - 1, 0));
    // The scan starts one logical pixel below the baseline, because letters standing on the line
    // may blur slightly across it.
    for (int y = qRound((text.top() + metrics.ascent() + 1) * scale); y < image.height(); ++y) {
        for (int x = qRound(left * scale); x < qRound(right * scale); ++x) {
            // Grey levels run from 0 to 255. A difference of more than 80 counts as ink, so faint
            // smoothing at the edges of glyphs does not.
            if (std::abs(qGray(image.pixel(x, y)) - background) > 80) return true;
        }
    }
    return false;
}

}  // namespace

// Each test opens its own window with Open(), acts on it through key events, widgets or the form,
// and then compares the widgets with the model behind window_->Form(). The window and the saved
// file are the state that could leak between tests, so init() and cleanup() reset them around each
// test and each data row.
class ConfigWindowTest : public WindowFixture {
    Q_OBJECT

private:
    QString Focused() const { return ControlName(QApplication::focusWidget()); }

    // Sends the key to the widget that has the focus at the moment of the call, so a Tab redirects
    // the next Press. Some widget must have the focus.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }

    // Looks only at whether the file exists, not at what it holds, and so depends on init() having
    // removed an earlier one.
    bool Saved() const { return std::filesystem::exists(SavedFile()); }

private slots:
    // Without this, a file saved by an earlier test would make Saved() true in a test that
    // cancels. Removing a file that does not exist is no error.
    void init() { std::filesystem::remove(SavedFile()); }
    void cleanup() { window_.reset(); }

    void windowIsAFixedDialogTitledWithTheAddress() {
        Open(StoredV3());
        QCOMPARE(window_->windowTitle(), QStringLiteral("Device SNMP Configuration : 10.1.2.3"));
        QCOMPARE(window_->size(), QSize(layout::kClientWidth, layout::kClientHeight));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        const Qt::WindowFlags flags = window_->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    }

    void everyControlStandsWhereTheLayoutPutsIt() {
        Open();
        for (const layout::Item& item : layout::kItems) {
            const QString name = QString::fromUtf8(item.name);
            QWidget* widget = Find(item.name);
            // The parent is resolved through ControlName, so an unnamed helper widget between a
            // control and its container does not fail the test. A control with no named container
            // must have an empty parent in the layout.
            QCOMPARE(ControlName(widget->parentWidget()), QString::fromUtf8(item.parent));
            if (item.kind == layout::Kind::Label) {
                // Labels size themselves to their caption; it must fit its row.
                QCOMPARE(widget->pos(), QPoint(item.left, item.top));
                QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(name));
            } else {
                QCOMPARE(widget->geometry(), QRect(item.left, item.top, item.width, item.height));
            }
        }
    }

    // Run at the normal scale and at twice it (QT_SCALE_FACTOR=2): each label
    // is wide enough for its caption, and the caption ends a few pixels
    // before the field to its right.
    void captionsFitBeforeTheirFields() {
        Open();
        constexpr qreal kGap = 3;  // the layout leaves at least 4
        for (const layout::Item& item : layout::kItems) {
            if (item.label.empty()) continue;
            const char* name = item.label.data();  // names of the layout are literals
            const char* field = item.name.data();
            const auto* label = Find<QLabel>(name);
            // The label's text may carry markup for the underlined letter. Only the visible
            // characters may be measured, so it is turned into plain text first.
            const QString caption = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
            const QFontMetricsF metrics(label->font(), label);
            // The last glyph's ink can reach beyond its advance width, so the end of the caption
            // is whichever of the two lies further right.
            const qreal end = std::max(metrics.horizontalAdvance(caption),
                                       metrics.tightBoundingRect(caption).right());
            QVERIFY2(label->contentsRect().width() >= end, name);
            QVERIFY2(label->x() + end + kGap <= Find(field)->x(),
                     qPrintable(QStringLiteral("%1 ends at %2").arg(name).arg(label->x() + end)));
            // The label's box must also stop short of the field, not just its ink, or the two
            // widgets would overlap.
            QVERIFY2(label->geometry().right() < Find(field)->x(), name);
        }
    }

    void captionsShowTheirMnemonicsUnderlined() {
        Open();
        QLabel& label = *Find<QLabel>(names::Label4);
        QCOMPARE(label.text(), QStringLiteral("Read Community String :"));
        QVERIFY(InkBelowBaseline(label, 0, 1));   // "R", underlined
        // These three letters have no descenders, so ink found below them could only come from an
        // underline that runs too far.
        QVERIFY(!InkBelowBaseline(label, 1, 4));  // "ead", not
        // Linked to its box only to name it on the accessibility bus: the
        // mnemonic stays inert (labelMnemonicsDoNothing).
        QCOMPARE(Find<QLabel>(names::Label4)->buddy(), Find(names::ED_RComm));
        // In a title "&&" stands for one visible ampersand, while the single "&" in the next title
        // makes M its mnemonic.
        QCOMPARE(Find<QGroupBox>(names::GroupBox1)->title(), QStringLiteral("SNMP V1 && V2"));
        QCOMPARE(Find<QGroupBox>(names::RG_SNMPProtoclVersion)->title(),
                 QStringLiteral("SN&MP Protocol Version"));
        QCOMPARE(Find<QRadioButton>(names::kVersionChoices[1])->text(), QStringLiteral("SNMPv&2c"));
        QCOMPARE(Find<QRadioButton>(names::kVersionChoices[1])->geometry(), QRect(82, 14, 74, 23));
        QCOMPARE(Find<QPushButton>(names::BitBtn1)->text(), QStringLiteral("OK"));
        QCOMPARE(Find<QPushButton>(names::BitBtn2)->text(), QStringLiteral("Cancel"));
        QCOMPARE(Find<QComboBox>(names::CB_PrivProtocol)->itemText(2), QStringLiteral("CBC_IDEA"));
    }

    void statusBarHasTwoSunkenPanels() {
        Open();
        auto* first = Find<QLabel>(names::kStatusPanels[0]);
        auto* second = Find<QLabel>(names::kStatusPanels[1]);
        QCOMPARE(first->geometry(), QRect(0, 0, 200, 19));
        // The second panel starts where the first ends, at 200, and reaches to 200 + 304 = 504.
        QCOMPARE(second->geometry(), QRect(200, 0, 304, 19));
        QCOMPARE(first->frameShadow(), QFrame::Sunken);
        QCOMPARE(second->frameShadow(), QFrame::Sunken);
        QVERIFY(first->text().isEmpty() && second->text().isEmpty());
    }

    void passwordsShowOneStarPerByteAndKeepTheText() {
        Open(StoredV3());
        auto* password = Find<QLineEdit>(names::ED_AuthPassword);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        password->setFocus();
        QTest::keyClicks(password, "s3cr t");
        // Six typed characters, the space included, give six stars, while the model receives the
        // plain text.
        QCOMPARE(password->displayText(), QStringLiteral("******"));
        QCOMPARE(window_->Form().ED_AuthPassword.Text(), std::string("s3cr t"));
        QCOMPARE(Find<QLineEdit>(names::ED_PrivPassword)->echoMode(), QLineEdit::Password);
    }

    // A chain lists the expected focus stops, starting with the initial one. Disabled controls are
    // absent, and the version group appears once, as its checked choice: the first for SNMPv1, the
    // third for SNMPv3.
    void tabFollowsTheLayoutOrderSkippingDisabledControls_data() {
        QTest::addColumn<bool>("v3");
        QTest::addColumn<QStringList>("chain");
        // clang-format off
        QTest::newRow("SNMPv1") << false
                                << QStringList{"ED_RComm", "ED_WComm", "ED_Port",
                                               // clang-format on
                                               "RG_SNMPProtoclVersion1", "BitBtn1", "BitBtn2"};
        // clang-format off
        QTest::newRow("SNMPv3") << true
                                << QStringList{"CB_UserName", "ED_AuthPassword", "CB_AuthProtocol",
                                               // clang-format on
                                               "ED_ContextID", "ED_PrivPassword", "CB_PrivProtocol",
                                               "ED_ContextName", "ED_Port",
                                               "RG_SNMPProtoclVersion3", "BitBtn1", "BitBtn2"};
    }
    void tabFollowsTheLayoutOrderSkippingDisabledControls() {
        QFETCH(bool, v3);
        QFETCH(QStringList, chain);
        Open(v3 ? StoredV3() : DeviceSettings{});
        QCOMPARE(Focused(), chain.front());  // the initial focus
        // Runs one step past the end to check the wrap-around: with the six stops of the SNMPv1
        // chain, the sixth Tab gives 6 % 6 = 0, the first stop again.
        for (qsizetype i = 1; i <= chain.size(); ++i) {
            Press(Qt::Key_Tab);
            QCOMPARE(Focused(), chain[i % chain.size()]);
        }
        // The forward loop ended on the first stop, so the first Shift+Tab must wrap to the last
        // one, and the walk ends on the first again.
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            Press(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(Focused(), chain[i]);
        }
    }

    void initialFocusSelectsTheWholeText() {
        Open();
        QCOMPARE(Find<QLineEdit>(names::ED_RComm)->selectedText(), QStringLiteral("public"));
    }

    void tabbingIntoPortThenTypingReplacesIt() {
        Open();
        Press(Qt::Key_Tab);  // ED_WComm
        Press(Qt::Key_Tab);  // ED_Port
        auto* port = Find<QLineEdit>(names::ED_Port);
        QCOMPARE(Focused(), QStringLiteral("ED_Port"));
        QCOMPARE(port->selectedText(), QStringLiteral("161"));
        // Tabbing in selected all of "161", so the digit replaces it. Without the selection the
        // key would make a fourth digit and be refused.
        Press(Qt::Key_2);
        QCOMPARE(port->text(), QStringLiteral("2"));
        QCOMPARE(window_->Form().ED_Port.Text(), std::string("2"));
    }

    // The box starts with "161". Typing 9 at position 1 would give "1961", x over "61" would give
    // "1x", and 3 over the first digit would give "361", so each row breaks a different rule.
    void rejectedPortEditIsRevertedWithItsComplaint_data() {
        QTest::addColumn<int>("from");  // the user's selection before typing
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("complaint");
        // clang-format off
        QTest::newRow("four digits") << 1 << 0 << "9" << "Number is 1 ~255";
        QTest::newRow("letter") << 1 << 2 << "x" << "Character must be 0 to 9";
        QTest::newRow("above 255") << 0 << 1 << "3" << "Number is 1 ~255";
        // clang-format on
    }
    void rejectedPortEditIsRevertedWithItsComplaint() {
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(QString, typed);
        QFETCH(QString, complaint);
        Open();
        auto* port = Find<QLineEdit>(names::ED_Port);
        port->setFocus(Qt::MouseFocusReason);
        port->setSelection(from, length);
        QTest::keyClicks(port, typed);
        QCOMPARE(port->text(), QStringLiteral("161"));
        QCOMPARE(port->cursorPosition(), from);  // where the undone edit began
        QCOMPARE(Find<QLabel>(names::kStatusPanels[1])->text(), complaint);
        // With the cursor after the first digit, Backspace turns "161" into "61", which is in
        // range and so is accepted.
        port->setCursorPosition(1);
        QTest::keyClick(port, Qt::Key_Backspace);  // an accepted edit clears it
        QCOMPARE(port->text(), QStringLiteral("61"));
        QCOMPARE(window_->Form().ED_Port.Text(), std::string("61"));
        QVERIFY(Find<QLabel>(names::kStatusPanels[1])->text().isEmpty());
    }

    void typedTextReachesTheModel() {
        Open(StoredV3());
        QTest::keyClicks(QApplication::focusWidget(), "ops");  // replaces the selected name
        QCOMPARE(window_->Form().CB_UserName.Text(), std::string("ops"));
        auto* context = Find<QLineEdit>(names::ED_ContextName);
        context->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(context, "lab");
        QCOMPARE(window_->Form().ED_ContextName.Text(), std::string("lab"));
    }

    void pickingAProtocolRunsTheRules() {
        Open(StoredV3());
        auto* auth = Find<QComboBox>(names::CB_AuthProtocol);
        auth->setFocus();
        // The stored protocol is "HMACMD5" at index 1, so one step up reaches index 0.
        Press(Qt::Key_Up);  // "NONE"
        QCOMPARE(window_->Form().CB_AuthProtocol.ItemIndex(), 0);
        // Without authentication there can be no privacy, so the one pick also resets the privacy
        // protocol and the level shown, and disables the fields that depend on it.
        QCOMPARE(Find<QComboBox>(names::CB_PrivProtocol)->currentText(), QStringLiteral("NONE"));
        QCOMPARE(Find<QComboBox>(names::CB_SecurityLevel)->currentText(),
                 QStringLiteral("NoAuthNoPriv"));
        QVERIFY(!Find(names::ED_AuthPassword)->isEnabled());
        QVERIFY(!Find(names::CB_PrivProtocol)->isEnabled());
        QVERIFY(!Find(names::CB_SecurityLevel)->isEnabled());
    }

    // Enter clicks OK from the fields, the lists and the version choices, but on Cancel it clicks
    // the focused button, so that row expects no file.
    void enterClicksOkAndEscCancel_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        // clang-format off
        QTest::newRow("Enter in an edit box") << "ED_Port" << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << "ED_ContextID" << int(Qt::Key_Enter) << true;
        QTest::newRow("Enter in a closed list") << "CB_AuthProtocol" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter in the combo box") << "CB_UserName" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on a version") << "RG_SNMPProtoclVersion3" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on OK") << "BitBtn1" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on Cancel") << "BitBtn2" << int(Qt::Key_Return) << false;
        QTest::newRow("Esc in an edit box") << "ED_ContextID" << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc on OK") << "BitBtn1" << int(Qt::Key_Escape) << false;
        // clang-format on
    }
    void enterClicksOkAndEscCancel() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, saved);
        Open(StoredV3());
        Find(focus.toStdString())->setFocus();
        // Makes sure the focus really arrived, since a disabled control would refuse it and the
        // key would then test some other widget.
        QCOMPARE(Focused(), focus);
        Press(key);
        // The window closes in either case, so the saved file is what tells OK from Cancel.
        QVERIFY(!window_->isVisible());  // OK saved and closed, or Cancel closed
        QCOMPARE(Saved(), saved);
    }

    void okWithAnInvalidAddressWarnsAndStaysOpen() {
        DeviceSettings stored = StoredV3();
        // An address from the multicast range is well formed but cannot belong to a single device,
        // so it must be refused.
        stored.AgentIP = "224.1.1.1";
        Open(stored);
        // The catcher must exist before the key press, because the warning comes up while Press()
        // is still running.
        MessageBoxCatcher catcher;
        Press(Qt::Key_Return);
        QCOMPARE(catcher.seen.size(), 1u);
        QCOMPARE(catcher.seen.front().text, QStringLiteral("Warning : IP Address is invalid!"));
        QVERIFY(catcher.seen.front().parentShown);
        QVERIFY(window_->isVisible());
    }

    void openListKeepsEnterAndEsc() {
        Open(StoredV3());
        auto* auth = Find<QComboBox>(names::CB_AuthProtocol);
        auth->setFocus();
        // The order matters for the index checked at the end: Esc leaves the list at index 1, and
        // then Down and Enter move it to 2. In both rounds the key must close only the list and
        // not the dialog.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            auth->showPopup();
            QTRY_VERIFY(auth->view()->isVisible());
            if (key == Qt::Key_Return) QTest::keyClick(auth->view(), Qt::Key_Down);
            QTest::keyClick(auth->view(), key);
            QTRY_VERIFY(!auth->view()->isVisible());
            QVERIFY(window_->isVisible());
        }
        QCOMPARE(window_->Form().CB_AuthProtocol.ItemIndex(), 2);  // Enter picked "HMAC_SHA"
        QVERIFY(!Saved());
    }

    void altDigitSelectsAVersionAndAltMFocusesIt() {
        Open();
        Press(Qt::Key_3, Qt::AltModifier);
        // The choice may take effect only after the key press has returned, so the checks that
        // follow a mnemonic retry instead of comparing at once.
        QTRY_COMPARE(window_->Form().RG_SNMPProtoclVersion.ItemIndex(), 2);
        QTRY_VERIFY(Find(names::CB_UserName)->isEnabled());
        QVERIFY(!Find(names::ED_RComm)->isEnabled());
        // Moves the focus away from the group first, so that its return can only be the work of
        // Alt+M. It must land on the checked choice, not on the first.
        Find(names::ED_Port)->setFocus();
        Press(Qt::Key_M, Qt::AltModifier);
        QTRY_COMPARE(Focused(), QStringLiteral("RG_SNMPProtoclVersion3"));
        Press(Qt::Key_2, Qt::AltModifier);
        QTRY_COMPARE(window_->Form().RG_SNMPProtoclVersion.ItemIndex(), 1);
        QTRY_VERIFY(Find(names::ED_RComm)->isEnabled());
        Press(Qt::Key_Left);  // arrows move between the choices
        QTRY_COMPARE(window_->Form().RG_SNMPProtoclVersion.ItemIndex(), 0);
        QCOMPARE(Focused(), QStringLiteral("RG_SNMPProtoclVersion1"));
    }

    void labelMnemonicsDoNothing() {
        Open();
        auto* port = Find<QLineEdit>(names::ED_Port);
        port->setFocus();
        // The keys that do have an effect, Alt+M and Alt with a digit, are left out of this list.
        // The focus, the port text and the version must all stay as they were.
        for (const Qt::Key key : {Qt::Key_I, Qt::Key_O, Qt::Key_R, Qt::Key_W, Qt::Key_S, Qt::Key_H,
                                  Qt::Key_A, Qt::Key_E, Qt::Key_L, Qt::Key_V, Qt::Key_P}) {
            Press(key, Qt::AltModifier);
        }
        QTest::qWait(200);  // a mnemonic's click would come about 100 ms later
        QCOMPARE(Focused(), QStringLiteral("ED_Port"));
        QCOMPARE(port->text(), QStringLiteral("161"));
        QCOMPARE(window_->Form().RG_SNMPProtoclVersion.ItemIndex(), 0);
    }

    void initialFocusFollowsTheVersion() {
        Open(StoredV3());
        QCOMPARE(Focused(), QStringLiteral("CB_UserName"));
        QCOMPARE(Find<QComboBox>(names::CB_UserName)->lineEdit()->selectedText(),
                 QStringLiteral("admin"));
    }

    void programChangesReachTheWidgets() {
        Open();
        TConfigForm& form = window_->Form();
        form.ED_RComm.SetText("community");
        form.RG_SNMPProtoclVersion.SetItemIndex(2);
        form.StatusBar1.Panels[0].Text = "Address";
        form.SetCaption("Other");
        // The form was changed directly, with no user action that would refresh the window, so the
        // widgets have to be brought in line by this call.
        window_->SyncFromModel();
        QCOMPARE(Find<QLineEdit>(names::ED_RComm)->text(), QStringLiteral("community"));
        QVERIFY(!Find(names::ED_RComm)->isEnabled());
        QVERIFY(Find<QRadioButton>(names::kVersionChoices[2])->isChecked());
        QCOMPARE(Find<QLabel>(names::kStatusPanels[0])->text(), QStringLiteral("Address"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Other"));
        // An index of -1 means no version is chosen. Exclusive radio buttons normally keep one of
        // their number checked, so clearing them all is a case of its own.
        form.RG_SNMPProtoclVersion.SetItemIndex(-1);
        window_->SyncFromModel();
        for (const std::string_view choice : names::kVersionChoices) {
            QVERIFY(!Find<QRadioButton>(choice)->isChecked());
        }
    }

    void failedFillShowsItsMessageBeforeTheWindow() {
        DeviceSettings stored = StoredV3();
        // An empty version makes filling the form fail. The message comes up during Open(), before
        // the window is shown, which is why the catcher is made first and parentShown is false.
        stored.Version.clear();
        MessageBoxCatcher catcher;
        Open(stored);
        QCOMPARE(catcher.seen.size(), 1u);
        QCOMPARE(catcher.seen.front().text, QStringLiteral("Form initial failure!"));
        QVERIFY(!catcher.seen.front().parentShown);
        QVERIFY(window_->isVisible());
    }

    void failureEscapingAHandlerIsShownAndTheDialogGoesOn() {
        Open();
        // Replaces the form's own handler, so the exception starts in the model's callback while
        // Qt is delivering a key event. It must end as a message box and not leave the event loop.
        window_->Form().ED_WComm.OnChange = [](EditBox&) { throw std::runtime_error("Disk full"); };
        auto* community = Find<QLineEdit>(names::ED_WComm);
        community->setFocus();
        MessageBoxCatcher catcher;
        QTest::keyClicks(community, "x");
        QCOMPARE(catcher.seen.size(), 1u);
        QCOMPARE(catcher.seen.front().icon, QMessageBox::Critical);
        // The box shows the exception's text with a full stop added.
        QCOMPARE(catcher.seen.front().text, QStringLiteral("Disk full."));
        QVERIFY(window_->isVisible());
        // The expected text is read from the model, so this requires that box and model agree
        // after the failure, not that the typed character was kept or dropped.
        QCOMPARE(community->text(), QString::fromStdString(window_->Form().ED_WComm.Text()));
    }

    void closeBoxSavesNothing() {
        Open(StoredV3());
        // close() returns true only if the window accepted the request, so no question or refusal
        // may stand in its way.
        QVERIFY(window_->close());
        QVERIFY(!Saved());
    }
};

}  // namespace snmpcfg::test

// The generated code included below needs the complete class, so that include has to stay at the
// end of the file.
QTEST_MAIN(snmpcfg::test::ConfigWindowTest)
#include "config_window_test.moc"
