/*
 * Sends bytes through SendData into a pseudo-terminal and compares them with what the device at
 * its other end received. Each test gets a newly opened PtyPort from init and drops it in cleanup,
 * so bytes left over from one test cannot reach the next.
 */
#include "terminal/SendData.h"

#include "support/PtyPort.h"
#include "terminal/Protocol.h"

#include <QtTest>

class tst_SendData final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyByteGoesOutUnchanged();
    void emptyDataWritesNothing();
    void messagesGoOutInOrder();

private:
    std::unique_ptr<PtyPort> m_pty;
};

void tst_SendData::init() {
    m_pty = std::make_unique<PtyPort>();
    QVERIFY(m_pty->open());
}

void tst_SendData::cleanup() { m_pty.reset(); }

void tst_SendData::everyByteGoesOutUnchanged() {
    QByteArray all;
    // The 256 codes take in NUL, CR, LF and the control characters, which a terminal not set to
    // raw mode could change or swallow.
    for (int code = 0; code < 256; ++code)
        all += char(code);
    SendData(m_pty->port, all);
    QTRY_COMPARE(m_pty->device.received().size(), all.size());
    QCOMPARE(m_pty->device.received().toHex(' '), all.toHex(' '));
}

void tst_SendData::emptyDataWritesNothing() {
    SendData(m_pty->port, {});
    // That nothing came cannot be waited for, so a marker follows: a byte written by the empty
    // call would stand in front of the Z.
    SendData(m_pty->port, "Z");
    QTRY_COMPARE(m_pty->device.received(), QByteArray("Z"));
}

void tst_SendData::messagesGoOutInOrder() {
    SendData(m_pty->port, imageStart());
    SendData(m_pty->port, pixelCommand(127, 63));
    SendData(m_pty->port, commandLine("AB"));
    const QByteArray expected("\x33\x30\x0d\x35\xe0\xa0\x31\x0d\x41\x42\x0d");
    // The bytes may arrive in several reads, so the size is waited for before the content is
    // compared.
    QTRY_COMPARE(m_pty->device.received().size(), expected.size());
    QCOMPARE(m_pty->device.received().toHex(' '), expected.toHex(' '));
}

QTEST_GUILESS_MAIN(tst_SendData)
#include "tst_senddata.moc"
