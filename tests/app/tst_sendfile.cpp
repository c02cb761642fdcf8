#include "support/BmpFixture.h"
#include "support/FailureText.h"
#include "support/FakeDeviceLister.h"
#include "support/PrivateRuntime.h"
#include "support/Pty.h"
#include "support/ReceivedText.h"
#include "support/RunUntil.h"
#include "support/WindowDriver.h"

#include "app/UploadBar.h"
#include "app/UserSettings.h"
#include "serial/VirtualPortFolder.h"
#include "sim/PortLink.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// A device that answers each command line, ended by CR, with "? LINE" CR LF,
// as the simulator answers one it does not know.
class AnsweringDevice final {
public:
    AnsweringDevice() {
        m_look.setInterval(1);
        QObject::connect(&m_look, &QTimer::timeout, [this] { answer(); });
        m_look.start();
    }
    [[nodiscard]] Pty& pty() { return m_pty; }
    [[nodiscard]] QByteArray received() { return m_pty.receivedNow(); }
    // The device hears on but answers nothing more.
    void stopAnswering() { m_look.stop(); }

private:
    void answer() {
        const QByteArray got = m_pty.receivedNow();
        for (qsizetype end = 0; (end = got.indexOf('\r', m_answered)) >= 0; m_answered = end + 1)
            m_pty.write("? " + got.sliced(m_answered, end - m_answered) + "\r\n");
    }

    Pty m_pty;
    QTimer m_look;
    qsizetype m_answered = 0;
};

// A file of every kind of step, in the line format's every line end: a wait
// for a reply, ##, a pause, bytes of UTF-8 matched as Latin-1, an empty line
// and a last line without its end.
const QByteArray everyStep = "hello\n"
                             "#expect ^\\? hello$\n"
                             "##hash\r\n"
                             "#wait 50\r"
                             "\xc3\xa9t\xc3\xa9\n"
                             "#expect t\xc3\xa9$\n"
                             "\n"
                             "last";

} // namespace

// Send File… from the console's menu, against a device on a pty: what goes
// on the wire, the entry, the bar and the history while it runs, and how it
// stops.
class tst_SendFile final : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateRuntime> m_runtime;
    std::unique_ptr<AnsweringDevice> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    [[nodiscard]] QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = m_runtime->filePath(name);
        writeFile(path, bytes);
        return path;
    }
    [[nodiscard]] QAction& entry() const { return *m_driver->action(u"SendFile"); }
    [[nodiscard]] UploadBar& bar() const {
        return *qobject_cast<UploadBar*>(m_driver->widget(u"UploadProgress"));
    }
    // The command entry's history, newest first, as Up walks it.
    [[nodiscard]] QStringList history() const {
        auto* commandEntry = qobject_cast<QLineEdit*>(m_driver->widget(u"CommandeTx"));
        QStringList lines;
        for (;;) {
            const QString before = commandEntry->text();
            QTest::keyClick(commandEntry, Qt::Key_Up);
            if (commandEntry->text() == before)
                return lines;
            lines << commandEntry->text();
        }
    }

private slots:
    void init() {
        m_runtime = std::make_unique<PrivateRuntime>();
        QVERIFY(m_runtime->isValid());
        m_device = std::make_unique<AnsweringDevice>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->pty().slavePath()));
        QVERIFY(!entry().isEnabled());
        QVERIFY(m_driver->connectToOnlyPort());
        QVERIFY(entry().isEnabled());
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
        m_runtime.reset();
    }

    // The window sends a file as glcdterm-send sends it on its input, byte for
    // byte (given the quiet time to end in, since its port's close drops what
    // the device has not read); the replies still reach the console, and the history holds every
    // command as the entry would have sent it.
    void theWireAsGlcdtermSendHasIt() {
        const QString path = file(QStringLiteral("steps.txt"), everyStep);
        AnsweringDevice other;
        const auto folder = createVirtualPortFolder();
        QVERIFY(folder);
        auto link = PortLink::create(*folder, QStringLiteral("dev"), other.pty().slavePath());
        QVERIFY2(link.ok(), qPrintable(failureText(link)));
        QProcess send;
        send.setStandardInputFile(path);
        send.start(QStringLiteral(GLCDTERM_SEND_PATH),
                   {QStringLiteral("dev"), QStringLiteral("--wait"), QStringLiteral("500")});
        m_driver->sendFile(path);
        QCOMPARE(entry().text(), QStringLiteral("Stop Sending"));
        QVERIFY(bar().isVisible());
        // The dialog opens there next time, as every file dialog of the window.
        QCOMPARE(userSettings().value(QStringLiteral("files/lastFolder")).toString(),
                 m_runtime->path());
        QVERIFY(!m_driver->button(u"SendImg").isEnabled());
        QVERIFY(runUntil([&] { return send.state() == QProcess::NotRunning; }, 20s));
        QCOMPARE(send.readAllStandardError(), QByteArray());
        QCOMPARE(send.exitCode(), 0);
        QTRY_COMPARE(entry().text(), QStringLiteral("Send File\u2026"));
        QVERIFY(!bar().isVisible());
        QVERIFY(!m_driver->message());
        const QByteArray wire = "hello\r#hash\r\xc3\xa9t\xc3\xa9\rlast\r";
        QCOMPARE(other.received(), wire);
        QCOMPARE(m_device->received(), wire);
        QTRY_VERIFY(receivedLines(m_driver->console()).contains("? last"));
        QCOMPARE(receivedLines(m_driver->console()),
                 QList<QByteArray>({"? hello", "? #hash", "? \xc3\xa9t\xc3\xa9", "? last"}));
        QCOMPARE(history(),
                 QStringList({QStringLiteral("last"), QString::fromLatin1("\xc3\xa9t\xc3\xa9"),
                              QStringLiteral("#hash"), QStringLiteral("hello")}));
    }

    // A wait that times out stops the file with one message in the runner's
    // words, the file's name in front; what was sent stays sent, and nothing
    // after the wait goes.
    void aWaitThatTimesOut() {
        const QString path = file(QStringLiteral("steps.txt"), "x\n\n#expect ^never$\nnot sent\n");
        m_driver->sendFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(m_driver->message(), 10000);
        QCOMPARE(
            m_driver->message()->text(),
            path
                + QStringLiteral(": line 3: no device line matched \"^never$\" within 5000 ms; "
                                 "the last line seen was \"? x\"."));
        QCOMPARE(m_device->received(), QByteArray("x\r"));
        QCOMPARE(entry().text(), QStringLiteral("Send File\u2026"));
        QVERIFY(!bar().isVisible());
        QVERIFY(m_driver->connected());
        QCOMPARE(history(), QStringList({QStringLiteral("x")}));
    }

    // A device that takes nothing stops the file once the port's queue has
    // not moved for the wait's time, with one message naming the file and
    // the port; the window stays connected.
    void aDeviceThatTakesNothing() {
        m_device->stopAnswering();
        m_device->pty().stopReading();
        QByteArray lines;
        for (int n = 0; n < 4000; ++n)
            lines += QByteArray::number(n) + ' ' + QByteArray(90, 'x') + '\n';
        const QString path = file(QStringLiteral("steps.txt"), lines);
        m_driver->sendFile(path);
        QCOMPARE(entry().text(), QStringLiteral("Stop Sending"));
        QTRY_VERIFY_WITH_TIMEOUT(m_driver->message(), 15000);
        const QString text = m_driver->message()->text();
        QVERIFY2(text.startsWith(path + QStringLiteral(": COM1 (")), qPrintable(text));
        QVERIFY2(text.endsWith(u"and the device has taken nothing since, for 5000 ms."),
                 qPrintable(text));
        QCOMPARE(entry().text(), QStringLiteral("Send File\u2026"));
        QVERIFY(m_driver->connected());
    }

    // While a wait holds the file, the bar tells the step under way and a
    // reader its share; Stop Sending, Disconnect, a lost device and Exit each stop
    // it at once, telling nothing, and nothing more goes on the wire.
    void stopsAtOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop Sending") << QStringLiteral("stop");
        QTest::newRow("Disconnect") << QStringLiteral("disconnect");
        QTest::newRow("the device lost") << QStringLiteral("lost");
        QTest::newRow("Exit") << QStringLiteral("exit");
    }
    void stopsAtOnce() {
        QFETCH(QString, how);
        const QString path =
            file(QStringLiteral("steps.txt"), "a\n#expect ^\\? a$\nb\n#wait 1000\nc\nd\n");
        m_driver->sendFile(path);
        QTRY_COMPARE(m_device->received(), QByteArray("a\rb\r"));
        QTRY_COMPARE(bar().text(), QStringLiteral("4 of 6"));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&bar());
        QVERIFY(reader && reader->valueInterface());
        QCOMPARE(reader->valueInterface()->currentValue().toInt(), 66);
        QCOMPARE(reader->text(QAccessible::Value), QStringLiteral("4 of 6"));
        QCOMPARE(entry().text(), QStringLiteral("Stop Sending"));
        if (how == u"stop")
            m_driver->chooseInConsoleMenu(QStringLiteral("SendFile"));
        else if (how == u"disconnect")
            m_driver->clickConnect();
        else if (how == u"exit")
            m_driver->action(u"Exit")->trigger();
        else
            m_device->pty().closeMaster();
        QTRY_COMPARE(entry().text(), QStringLiteral("Send File\u2026"));
        QVERIFY(!bar().isVisible());
        if (how == u"lost")
            return;
        QTest::qWait(1500);
        QCOMPARE(m_device->received(), QByteArray("a\rb\r"));
        QVERIFY(!m_driver->message());
        QCOMPARE(entry().isEnabled(), how == u"stop");
    }

    // A file that is not text, too large or not in the format sends nothing,
    // and says why with its name.
    void refusedFilesSendNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a NUL byte") << QByteArray("a\nb\0\n", 5)
                                    << QStringLiteral("it is not text: line 2 holds a NUL byte");
        QTest::newRow("neither UTF-8 nor Latin-1")
            << QByteArray("a\n\x85\n")
            << QStringLiteral("it is not text: byte 0x85 on line 2 is neither UTF-8 nor a Latin-1 "
                              "character");
        QTest::newRow("too large") << QByteArray(2 * 1024 * 1024, 'a')
                                   << QStringLiteral("at 2097152 bytes it is larger than a file of "
                                                     "commands may be (1048576 bytes)");
        QTest::newRow("a mistake")
            << QByteArray("a\n#expekt x\n") << QStringLiteral("line 2: \"#expekt x\" is no step");
    }
    void refusedFilesSendNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = file(QStringLiteral("steps.bin"), bytes);
        m_driver->sendFile(path);
        QVERIFY(m_driver->message());
        QVERIFY2(
            m_driver->message()->text().startsWith(path + QStringLiteral(": not sent: ") + reason),
            qPrintable(m_driver->message()->text()));
        QCOMPARE(entry().text(), QStringLiteral("Send File\u2026"));
        QTest::qWait(200);
        QCOMPARE(m_device->received(), QByteArray());
        QVERIFY(!bar().isVisible());
    }
};

QTEST_MAIN(tst_SendFile)
#include "tst_sendfile.moc"
