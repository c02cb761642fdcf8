#include "terminal/Traitement.h"

#include <QtTest>

namespace {
// The console as a list of lines, changed as the update says.
QList<QByteArray> applied(QList<QByteArray> lines, const ConsoleUpdate& update) {
    switch (update.kind) {
    case ConsoleUpdate::Kind::Nothing:
        break;
    case ConsoleUpdate::Kind::Clear:
        lines.clear();
        break;
    case ConsoleUpdate::Kind::Append:
        lines.append(update.line);
        break;
    }
    return lines;
}

const QByteArray earlier = "EARLIER";
} // namespace

class tst_Traitement final : public QObject {
    Q_OBJECT
private slots:
    void chunk_data();
    void chunk();
};

void tst_Traitement::chunk_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("left");

    const QByteArray nul(1, '\0');
    QTest::newRow("CR ended") << QByteArray("\x4f\x4b\x0d") << QList{earlier, QByteArray("OK")}
                              << QByteArray("OK");
    QTest::newRow("CR LF keeps the CR") << QByteArray("\x4f\x4b\x0d\x0a")
                                        << QList{earlier, QByteArray("OK\r")} << QByteArray("OK\r");
    QTest::newRow("screen clear with CR")
        << QByteArray("\x1b[2J\r") << QList<QByteArray>{} << QByteArray("\x1b[2J");
    QTest::newRow("screen clear with any terminator")
        << QByteArray("\x1b[2Jz") << QList<QByteArray>{} << QByteArray("\x1b[2J");
    QTest::newRow("screen clear alone is text")
        << QByteArray("\x1b[2J") << QList{earlier, QByteArray("\x1b[2")} << QByteArray("\x1b[2");
    QTest::newRow("text before screen clear is text")
        << QByteArray("A\x1b[2J\r") << QList{earlier, QByteArray("A\x1b[2J")}
        << QByteArray("A\x1b[2J");
    QTest::newRow("screen clear is case-sensitive")
        << QByteArray("\x1b[2j\r") << QList{earlier, QByteArray("\x1b[2j")}
        << QByteArray("\x1b[2j");
    QTest::newRow("inner CR kept") << QByteArray("\x41\x0d\x42\x0d")
                                   << QList{earlier, QByteArray("A\rB")} << QByteArray("A\rB");
    QTest::newRow("one character is an empty line")
        << QByteArray("x") << QList{earlier, QByteArray()} << QByteArray();
    QTest::newRow("empty ignored") << QByteArray() << QList{earlier} << QByteArray();
    QTest::newRow("one NUL ignored") << nul << QList{earlier} << nul;
    QTest::newRow("two NULs are a NUL line") << QByteArray(2, '\0') << QList{earlier, nul} << nul;
    QTest::newRow("NUL in front not ignored")
        << QByteArray("\0A\r", 3) << QList{earlier, QByteArray("\0A", 2)} << QByteArray("\0A", 2);
}

void tst_Traitement::chunk() {
    QFETCH(QByteArray, chunk);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, left);

    QByteArray Tampon = chunk;
    const ConsoleUpdate update = Traitement(Tampon);
    QCOMPARE(applied({earlier}, update), lines);
    QCOMPARE(Tampon, left);
}

QTEST_GUILESS_MAIN(tst_Traitement)
#include "tst_traitement.moc"
