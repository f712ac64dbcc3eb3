// The two kinds of message box: what they show and which keys close them.

#include <QTest>

#include "dialog/view/message_boxes.h"
#include "message_box_catcher.h"

namespace snmpcfg::test {

// Checks the text rules behind the message boxes by direct calls, and the boxes themselves through
// a MessageBoxCatcher. The catcher must exist before a box is shown, because it presses the key
// that closes the box and records what the box looked like in seen. A slot ending in _data adds
// the rows with which Qt Test then runs the slot of the same name.
class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void titleIsTheProgramNameWithoutExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // clang-format off
        QTest::newRow("plain") << "/usr/bin/snmpcfg" << "Snmpcfg";
        QTest::newRow("upper case") << "/opt/SNMPCFG.EXE" << "Snmpcfg";
        // The folder goes first, so the dot in a.b does not count; then Tool.v2.bin is cut at its
        // first dot, which leaves Tool and not Tool.v2.
        QTest::newRow("first dot ends it") << "/a.b/Tool.v2.bin" << "Tool";
        // A sign does not start a new word: only the first character is raised, and the B after
        // the hyphen is lowered.
        QTest::newRow("digits and signs kept") << "/x/A-B_9" << "A-b_9";
        QTest::newRow("no folder") << "snmpcfg" << "Snmpcfg";
        QTest::newRow("mixed case") << "/x/sNmPcFg" << "Snmpcfg";
        QTest::newRow("name from a dot") << "/x/.hidden" << "";
        // clang-format on
    }
    void titleIsTheProgramNameWithoutExtension() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleOf(path.toStdString()), title);
    }

    // The title follows the name of the running executable, so renaming this test program changes
    // the title expected here and in the box tests below.
    void titleOfThisProgram() { QCOMPARE(ApplicationTitle(), QStringLiteral("Message_box_test")); }

    void errorTextGetsFullStopWhenLastByteSortsAfterDot_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        // clang-format off
        QTest::newRow("letter") << QByteArray("Access denied") << QByteArray("Access denied.");
        QTest::newRow("has stop") << QByteArray("Done.") << QByteArray("Done.");
        // The exclamation mark is 0x21 and the blank 0x20, both below the full stop's 0x2E, so
        // neither text gets one.
        QTest::newRow("exclamation sorts before") << QByteArray("Stop!") << QByteArray("Stop!");
        QTest::newRow("blank sorts before") << QByteArray("x ") << QByteArray("x ");
        QTest::newRow("slash sorts after") << QByteArray("a/") << QByteArray("a/.");
        // The last byte is 0xA9, which lies above 0x2E only as an unsigned value; compared as a
        // signed char it would be negative and the stop would be missing.
        QTest::newRow("high byte sorts after") << QByteArray("caf\xc3\xa9") << QByteArray("caf\xc3\xa9.");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // clang-format on
    }
    void errorTextGetsFullStopWhenLastByteSortsAfterDot() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(ErrorBoxText(message.toStdString())), shown);
    }

    void errorBoxIsCriticalWithOneOkButton() {
        MessageBoxCatcher catcher(Qt::Key_Return);
        ShowErrorBox("Access violation");
        // QCOMPARE leaves the slot on a mismatch, so front() below is not reached with an empty
        // list.
        QCOMPARE(catcher.seen.size(), 1u);
        const SeenBox& box = catcher.seen.front();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Message_box_test"));
        QCOMPARE(box.text, QStringLiteral("Access violation."));
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.buttons.size(), 1);
        QVERIFY(box.closedByKey);
    }

    void dialogMessageHasNoIconAndClosesWithEnterOrEsc_data() {
        QTest::addColumn<int>("key");
        // clang-format off
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        // clang-format on
    }
    void dialogMessageHasNoIconAndClosesWithEnterOrEsc() {
        QFETCH(int, key);
        MessageBoxCatcher catcher(static_cast<Qt::Key>(key));
        ShowDialogMessage(nullptr, "Setup Failure!");
        QCOMPARE(catcher.seen.size(), 1u);
        const SeenBox& box = catcher.seen.front();
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.title, QStringLiteral("Message_box_test"));
        QCOMPARE(box.text, QStringLiteral("Setup Failure!"));
        QCOMPARE(box.format, Qt::PlainText);  // a message is no markup
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        // True only if the box was visible and modal before the key and gone after it; a box that
        // the catcher had to end with done(-1) gives false.
        QVERIFY(box.closedByKey);
        QVERIFY(box.reason.isEmpty());
    }

    void reasonStandsBeneathTheMessageSmallerAndAsPlainText() {
        MessageBoxCatcher catcher(Qt::Key_Escape);
        const std::string reason = "/tmp/<b>x</b>/10.0.0.1.cfg: Permission denied";
        ShowDialogMessage(nullptr, "Setup Failure!", reason);
        QCOMPARE(catcher.seen.size(), 1u);
        const SeenBox& box = catcher.seen.front();
        QCOMPARE(box.text, QStringLiteral("Setup Failure!"));
        QCOMPARE(box.reason, QString::fromStdString(reason));
        QVERIFY(box.reasonSmallerAndPlain);
        QVERIFY(box.closedByKey);
    }
};

}  // namespace snmpcfg::test

// The generated main() sets up the QApplication that widgets need before the slots run.
QTEST_MAIN(snmpcfg::test::MessageBoxTest)
#include "message_box_test.moc"
