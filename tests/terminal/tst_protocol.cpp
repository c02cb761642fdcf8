/*
 * Checks the exact bytes that the command builders of Protocol.h return, with no port or device
 * involved. The rows call the builders while the table is filled, and one test then compares each
 * stored result with bytes written out by hand, so a changed encoding fails under the name of its
 * row.
 */
#include "terminal/Protocol.h"

#include <QtTest>

class tst_Protocol final : public QObject {
    Q_OBJECT
private slots:
    void messages_data();
    void messages();
};

void tst_Protocol::messages_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("two-letter command") << commandLine("AB") << QByteArray("\x41\x42\x0d");
    QTest::newRow("blanks are a command") << commandLine("  ") << QByteArray("\x20\x20\x0d");
    QTest::newRow("empty command is a bare CR") << commandLine({}) << QByteArray("\x0d");
    // Both sides give their length, because a literal read as a C string would end at the NUL.
    QTest::newRow("command bytes unchanged")
        << commandLine(QByteArrayView("\xe9\x00\x1b", 3)) << QByteArray("\xe9\x00\x1b\x0d", 4);
    QTest::newRow("clear request") << clearRequest() << QByteArray("\x30\x0d");
    QTest::newRow("image start") << imageStart() << QByteArray("\x33\x30\x0d");
    QTest::newRow("pixel 0,0") << pixelCommand(0, 0) << QByteArray("\x35\x61\x61\x31\x0d");
    // A coordinate goes as one byte, 97 added to it: 127 gives 224, 0xe0, and 63 gives 160, 0xa0.
    QTest::newRow("pixel 127,63 raw above 127")
        << pixelCommand(127, 63) << QByteArray("\x35\xe0\xa0\x31\x0d");
    // 31 + 97 is 128, 0x80, and 30 + 97 is 127, 0x7f, so the two bytes lie on either side of the
    // ASCII limit.
    QTest::newRow("pixel 31,30 crosses 127 in x only")
        << pixelCommand(31, 30) << QByteArray("\x35\x80\x7f\x31\x0d");
}

void tst_Protocol::messages() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, bytes);
    QCOMPARE(message.toHex(' '), bytes.toHex(' '));
}

QTEST_GUILESS_MAIN(tst_Protocol)
#include "tst_protocol.moc"
