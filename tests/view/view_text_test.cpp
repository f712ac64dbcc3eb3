// Captions, accessible names, edit positions and the tab order helper.

#include <QTest>
#include <string>

#include "dialog/view/tab_order.h"
#include "dialog/view/view_text.h"

namespace snmpcfg::test {

// Checks, without opening a window, how captions become shown and accessible names, where an edit
// began, how stored bytes map to shown characters and back, and which stop takes the focus next.
// Each table-driven slot runs once for every row of its _data slot and fetches the columns by
// name. In the conversion tests FormOf reads the byte form from the stored text, and that form
// then steers the way back to bytes.
class ViewTextTest : public QObject {
    Q_OBJECT

private slots:
    void captionsDropTheirMnemonicMarks_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("accessible");
        // clang-format off
        QTest::newRow("first letter") << "&IP:" << "IP:" << "IP";
        QTest::newRow("inside") << "P&ort:" << "Port:" << "Port";
        // The accessible name loses the blank along with the colon; cutting the colon alone would
        // leave a blank at the end.
        QTest::newRow("blank before colon") << "&Read Community String :"
                                            << "Read Community String :"
                                            << "Read Community String";
        // Two marks in a row stand for one real ampersand, which stays in both results.
        QTest::newRow("double ampersand") << "SNMP V1 && V2" << "SNMP V1 & V2" << "SNMP V1 & V2";
        QTest::newRow("no mnemonic") << "Context Name :" << "Context Name :" << "Context Name";
        QTest::newRow("markup kept as text") << "a<&b>" << "a<b>" << "a<b>";
        QTest::newRow("lone trailing mark") << "x&" << "x" << "x";
        // clang-format on
    }
    void captionsDropTheirMnemonicMarks() {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(QString, accessible);
        const std::string bytes = caption.toStdString();
        QCOMPARE(ShownCaption(bytes), shown);
        QCOMPARE(AccessibleCaption(bytes), accessible);
    }

    void editStartIsTheSelectionOrCaretBeforeTheEdit_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Counted in UTF-16 units of the text before the edit, while the start column is a byte
        // offset.
        QTest::addColumn<int>("from");  // selection start or caret before the edit
        QTest::addColumn<int>("start");
        // clang-format off
        QTest::newRow("typed at end") << "161" << "1619" << 3 << 3;
        QTest::newRow("typed at start") << "161" << "9161" << 0 << 0;
        // The texts share more than the caret: the caret decides.
        QTest::newRow("same digit typed at start") << "161" << "1161" << 0 << 0;
        // The texts agree on their first two digits, which would give 2, but the caret stood at 1.
        // The smaller of the two is the start.
        QTest::newRow("same digit typed inside") << "161" << "1661" << 1 << 1;
        QTest::newRow("all replaced by a longer text") << "161" << "1612" << 0 << 0;
        // A Backspace deletes before the caret: the texts decide.
        QTest::newRow("backspace") << "100" << "00" << 1 << 0;
        QTest::newRow("deleted inside") << "public" << "pblic" << 1 << 1;
        QTest::newRow("emptied") << "abc" << "" << 0 << 0;
        QTest::newRow("into empty") << "" << "x" << 0 << 0;
        // Offsets count bytes: the two-byte letter before the edit counts twice.
        QTest::newRow("after two-byte letter")
            << QString::fromUtf8("\xc3\xa9" "a") << QString::fromUtf8("\xc3\xa9" "b") << 1 << 2;
        // The two characters share their first UTF-16 unit and differ in the second, so the texts
        // agree for one unit, which ends in the middle of a pair. Half a pair has no bytes of its
        // own, so the start moves back to 0.
        QTest::newRow("inside surrogate pair")
            << QString::fromUtf8("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x81") << 2 << 0;
        // clang-format on
    }
    void editStartIsTheSelectionOrCaretBeforeTheEdit() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, from);
        QFETCH(int, start);
        // QCOMPARE wants both sides of one type, hence the cast of the int column.
        QCOMPARE(EditStart(before, after, from, ByteForm::Utf8), static_cast<std::size_t>(start));
    }

    void bytesAndCharacterPositionsConvertBothWays_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("secondCharacterEnds");  // byte offset
        // clang-format off
        QTest::newRow("UTF-8") << QByteArray("a\xc3\xa9z") << QString::fromUtf8("a\xc3\xa9z") << 3;
        // The mark is a character of three bytes, so x ends at byte 4. The expected text comes
        // from a UTF-16 literal because QString::fromUtf8 drops a leading mark.
        QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringView(u"\ufeffx").toString() << 4;
        // Not UTF-8: one Latin-1 character per byte, even where a part of the
        // text would pass for UTF-8.
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << QStringView(u"caf\u00e9").toString() << 2;
        // The byte 0xFF occurs nowhere in UTF-8, so it decides the form of the whole text, and the
        // two bytes before it become two characters.
        QTest::newRow("Latin-1 with UTF-8 inside")
            << QByteArray("\xc3\xa9\xff") << QStringView(u"\u00c3\u00a9\u00ff").toString() << 2;
        QTest::newRow("lone continuation byte") << QByteArray("\x80z") << QStringView(u"\u0080z").toString() << 2;
        // clang-format on
    }
    void bytesAndCharacterPositionsConvertBothWays() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(int, secondCharacterEnds);
        const std::string text = bytes.toStdString();
        QCOMPARE(ToQString(text), shown);
        // The form must come from the stored bytes, since the shown text no longer tells which
        // form it had.
        QCOMPARE(ToBytes(shown, FormOf(text)), text);
        QCOMPARE(ByteOffset(shown, 2, FormOf(text)), static_cast<std::size_t>(secondCharacterEnds));
        QCOMPARE(CharPosition(text, static_cast<std::size_t>(secondCharacterEnds)), 2);
        // An offset beyond the last byte is cut to the end of the text.
        QCOMPARE(CharPosition(text, 99), shown.size());
    }

    // Latin-1 has no byte for the euro sign or the emoji, so these two are written as their UTF-8
    // bytes while the stored 0xE9 stays a single byte. The emoji is a surrogate pair in the
    // QString and must be encoded as one character of four bytes.
    void charactersBeyondLatin1TypedIntoALatin1TextAreKept() {
        const std::string stored = "caf\xe9";
        const QString edited =
            ToQString(stored) + QString::fromUtf8("\xe2\x82\xac\xf0\x9f\x98\x80!");
        QCOMPARE(ToBytes(edited, FormOf(stored)), stored + "\xe2\x82\xac\xf0\x9f\x98\x80!");
    }

    void tabStopsSkipRefusingStopsAndWrap_data() {
        QTest::addColumn<QString>("accepts");  // one character per stop: 1 takes the focus
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("next");
        // clang-format off
        QTest::newRow("next") << "111" << 0 << true << 1;
        QTest::newRow("skips") << "1001" << 0 << true << 3;
        QTest::newRow("wraps forward") << "1101" << 3 << true << 0;
        // Going back from 1, stop 0 refuses, the search wraps to 3, which refuses too, and 2 takes
        // the focus.
        QTest::newRow("wraps backward") << "0110" << 1 << false << 2;
        QTest::newRow("back skips") << "1001" << 3 << false << 0;
        QTest::newRow("from outside forward") << "0011" << -1 << true << 2;
        // With no current stop, a backward search begins at the last one: 3 and 2 refuse, 1
        // accepts. Forward it begins at 0.
        QTest::newRow("from outside backward") << "1100" << -1 << false << 1;
        // The search goes full circle and may end on the stop it started from.
        QTest::newRow("only itself") << "0100" << 1 << true << 1;
        // After one full round without a taker the answer is -1, so the search must not go on
        // wrapping.
        QTest::newRow("none") << "000" << 1 << true << -1;
        QTest::newRow("empty") << "" << -1 << true << -1;
        // clang-format on
    }
    void tabStopsSkipRefusingStopsAndWrap() {
        QFETCH(QString, accepts);
        QFETCH(int, current);
        QFETCH(bool, forward);
        QFETCH(int, next);
        std::vector<bool> flags;
        for (QChar c : accepts) flags.push_back(c == u'1');
        QCOMPARE(NextTabStop(flags, current, forward), next);
    }
};

}  // namespace snmpcfg::test

// The moc output is included after the class because it needs the full definition.
QTEST_MAIN(snmpcfg::test::ViewTextTest)
#include "view_text_test.moc"
