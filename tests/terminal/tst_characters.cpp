/*
 * Checks the two conversions between text and the bytes on the line: typedBytes() for what is sent
 * and shownLine() for what is displayed. Each table of rows feeds the test of the same name, which
 * compares one result per row.
 */
#include "terminal/Characters.h"

#include <QtTest>

class tst_Characters final : public QObject {
    Q_OBJECT
private slots:
    void typedBytes_data();
    void typedBytes();
    void shownLine_data();
    void shownLine();
};

void tst_Characters::typedBytes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ASCII") << QStringLiteral("AB 1") << QByteArray("AB 1");
    QTest::newRow("Latin-1 letters as their byte")
        << QStringLiteral(u"\u00e9\u00ff") << QByteArray("\xe9\xff");
    QTest::newRow("beyond Latin-1 is ?") << QStringLiteral(u"a\u20acb") << QByteArray("a?b");
    // The emoji takes two UTF-16 units in the string, yet must give a single byte.
    QTest::newRow("surrogate pair is one ?")
        << QStringLiteral(u"a\U0001F600b") << QByteArray("a?b");
    // Put together at run time because a string literal may not name a surrogate on its own.
    QTest::newRow("lone surrogate is one ?") << QString(QChar(0xd800)) + u'x' << QByteArray("?x");
    QTest::newRow("typed control byte kept") << QStringLiteral(u"\u001b[") << QByteArray("\x1b[");
}

void tst_Characters::typedBytes() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    // The leading colons pick the function under test; without them the name would mean this test
    // slot.
    QCOMPARE(::typedBytes(typed), bytes);
}

void tst_Characters::shownLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("text") << QByteArray("OK") << QStringLiteral("OK");
    QTest::newRow("empty") << QByteArray() << QString();
    // The picture for a control code is U+2400 plus the code: CR, 0x0d, becomes U+240D.
    QTest::newRow("CR pictured") << QByteArray("A\rB\r") << QStringLiteral(u"A\u240dB\u240d");
    QTest::newRow("LF pictured") << QByteArray("A\nB") << QStringLiteral(u"A\u240aB");
    QTest::newRow("TAB kept") << QByteArray("A\tB") << QStringLiteral("A\tB");
    // The explicit length keeps the NUL; taken as a C string, the array would be empty.
    QTest::newRow("NUL pictured") << QByteArray("\0", 1) << QStringLiteral(u"\u2400");
    // ESC breaks the U+2400 rule: it shows as U+238B, not U+241B.
    QTest::newRow("ESC pictured") << QByteArray("\x1b[2") << QStringLiteral(u"\u238b[2");
    // 0x1f still follows the sum and gives U+241F, while DEL, 0x7f, has its own picture, U+2421.
    QTest::newRow("last C0 code and DEL")
        << QByteArray("\x1f\x7f") << QStringLiteral(u"\u241f\u2421");
    // The literal is split before B because B is a hex digit and would otherwise be read as part
    // of the \x9f escape.
    QTest::newRow("C1 bytes visible, one each") << QByteArray("A\x80\x9f"
                                                              "B")
                                                << QStringLiteral(u"A\ufffd\ufffdB");
    QTest::newRow("soft hyphen visible") << QByteArray("co\xadop") << QStringLiteral("co-op");
    QTest::newRow("high bytes as Latin-1")
        << QByteArray("\xe9\xa0\xff") << QStringLiteral(u"\u00e9\u00a0\u00ff");
}

void tst_Characters::shownLine() {
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    QCOMPARE(::shownLine(line), shown);
}

QTEST_GUILESS_MAIN(tst_Characters)
#include "tst_characters.moc"
