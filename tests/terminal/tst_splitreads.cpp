#include "support/PtyTerminal.h"
#include "support/ReceivedText.h"

#include <QtTest>

#include <thread>

// However the device's bytes are split between reads, and however many reads
// one turn of the event loop takes, every device line shows whole, once.
class tst_SplitReads final : public QObject {
    Q_OBJECT
private slots:
    void lineSplitAtEveryByte() {
        PtyTerminal t;
        QVERIFY(t.pty.open());
        const QByteArray text = "FIRST LINE\r\nSECOND\r\n";
        QList<QByteArray> lines;
        for (qsizetype split = 1; split < text.size(); ++split) {
            const int before = t.receives;
            t.pty.device.write(QByteArrayView(text).first(split));
            QTRY_COMPARE(t.receives, before + 1);
            t.pty.device.write(QByteArrayView(text).sliced(split));
            lines << "FIRST LINE"
                  << "SECOND";
            QTRY_COMPARE(receivedLines(t.Console).size(), lines.size());
            QCOMPARE(receivedLines(t.Console), lines);
        }
    }

    // A device that keeps the driver full, so that turns read as much as they
    // may and lines are also split where a turn ends.
    void floodBeyondOneTurn() {
        PtyTerminal t;
        QVERIFY(t.pty.open());
        QList<QByteArray> lines;
        QByteArray flood;
        for (int n = 0; flood.size() < 8 * PortCom::readChunk; ++n) {
            lines << "line " + QByteArray::number(n) + QByteArray(n % 70, '.');
            flood += lines.back() + "\r\n";
        }
        std::thread device([&] { t.pty.device.write(flood); });
        QTRY_COMPARE(receivedLines(t.Console).size(), lines.size());
        device.join();
        QCOMPARE(receivedLines(t.Console), lines);
    }
};

QTEST_MAIN(tst_SplitReads)
#include "tst_splitreads.moc"
