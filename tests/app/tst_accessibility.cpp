/*
 * Checks what assistive software reads of the window over the AT-SPI bus: names, roles, states,
 * text and descriptions. ask() sends a request with the path of names that leads to a control and
 * gives back its JSON object or an error, and the tests compare that with what they just did to
 * the window through WindowDriver. init() gives each test a device and a window of its own, so
 * nothing connected or typed carries over. An answer is a reading of one moment, so a test asks
 * again after a change.
 */
#include "support/AtspiQuery.h"
#include "support/AtspiSession.h"
#include "support/FakeDeviceLister.h"
#include "support/MenuWalk.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

#include <algorithm>

namespace {

// Roles a user works or reads; the fillers and panels that hold them need no name.
const QStringList controlRoles{QStringLiteral("push button"), QStringLiteral("text"),
                               QStringLiteral("menu item"), QStringLiteral("image"),
                               QStringLiteral("progress bar")};

} // namespace

// The window as a screen reader gets it over the accessibility bus: every
// control by its name, what is unusable marked so, and the command entry's text.
class tst_Accessibility final : public QObject {
    Q_OBJECT
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    static AtspiAnswer ask(const AtspiRequest& request) {
        const AtspiAnswer answer = askAtspi(request);
        if (!answer.error.isEmpty())
            qWarning("%s: %s", qPrintable(request.path.join(u" > ")), qPrintable(answer.error));
        return answer;
    }

private slots:
    // Without the program on the bus every check would wait in vain: one clear failure instead.
    // The toolkit registers the program once it shows its first window.
    void initTestCase() {
        // The window has to live while the bus is asked, and goes at the end of this function. An
        // empty request is answered with the program itself, whose role is application.
        const WindowDriver driver(std::make_unique<FakeDeviceLister>());
        const AtspiAnswer program = ask({});
        QVERIFY2(program.error.isEmpty(), qPrintable(program.error));
        QCOMPARE(program.object[u"role"].toString(), "application");
    }
    void init() {
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        // The focused state that commandEntryText() asks for needs an active window.
        m_driver->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_driver->window()));
    }
    void cleanup() {
        // The window lets go of the port before the device is destroyed; the other way round, a
        // connected window would see its device vanish.
        m_driver.reset();
        m_device.reset();
    }

    // Each row has the names that lead to a control: {"Menu", "Exit"} is the entry Exit in the
    // menu Menu. The last name is the one the control must report.
    void controlsHaveTheirNames_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("role");
        QTest::newRow("command entry") << QStringList{"Command"} << "text";
        QTest::newRow("console") << QStringList{"Console"} << "text";
        QTest::newRow("send") << QStringList{"SEND"} << "push button";
        QTest::newRow("clear") << QStringList{"CLR CONSOLE"} << "push button";
        QTest::newRow("image") << QStringList{"IMAGE"} << "push button";
        QTest::newRow("send image") << QStringList{"SEND IMAGE"} << "push button";
        QTest::newRow("preview") << QStringList{"Preview"} << "image";
        QTest::newRow("upload progress") << QStringList{"Upload progress"} << "progress bar";
        QTest::newRow("menu") << QStringList{"Menu"} << "menu item";
        QTest::newRow("connect") << QStringList{"Menu", "Connect"} << "menu item";
        QTest::newRow("exit") << QStringList{"Menu", "Exit"} << "menu item";
        QTest::newRow("port") << QStringList{"Port"} << "menu item";
        QTest::newRow("detect") << QStringList{"Port", "Detect"} << "menu item";
        QTest::newRow("first port") << QStringList{"Port", "COM1"} << "menu item";
        QTest::newRow("reconnect") << QStringList{"Port", "Reconnect Automatically"} << "menu item";
    }
    void controlsHaveTheirNames() {
        QFETCH(QStringList, path);
        QFETCH(QString, role);
        const AtspiAnswer answer = ask({.path = path, .role = role});
        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
        QCOMPARE(answer.object[u"name"].toString(), path.last());
    }

    // A control added without a name shows here, whatever it is.
    void noControlIsUnnamed() {
        const AtspiAnswer window = ask({.tree = true});
        QVERIFY2(window.error.isEmpty(), qPrintable(window.error));
        const QList<QJsonObject> controls = controlsBelow(window.object, controlRoles);
        const QStringList unnamed = unnamedRoles(controls);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
        // The walk went down to the buttons in the frame and the entries in the menus.
        const auto found = [&](QStringView role, QStringView name) {
            return std::ranges::any_of(controls, [&](const QJsonObject& control) {
                return control[u"role"].toString() == role && control[u"name"].toString() == name;
            });
        };
        // An empty list has no unnamed control and would pass the check above; finding these two
        // rules that out.
        QVERIFY(found(u"push button", u"SEND"));
        QVERIFY(found(u"menu item", u"COM15"));
    }

    // The last row stays unusable after connecting because no picture is loaded in this test; it
    // keeps the comparison from passing for a window that simply enables everything.
    void usableOnlyWhenConnected_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usableConnected");
        QTest::newRow("command entry") << "Command" << true;
        QTest::newRow("send") << "SEND" << true;
        QTest::newRow("clear") << "CLR CONSOLE" << true;
        QTest::newRow("image") << "IMAGE" << true;
        QTest::newRow("send image, with no picture") << "SEND IMAGE" << false;
    }
    void usableOnlyWhenConnected() {
        QFETCH(QString, name);
        QFETCH(bool, usableConnected);
        const AtspiAnswer before = ask({.path = {name}});
        QVERIFY2(before.error.isEmpty(), qPrintable(before.error));
        QVERIFY2(!before.hasState(QStringLiteral("enabled")),
                 qPrintable(before.states().join(u' ')));
        QVERIFY(!before.hasState(QStringLiteral("sensitive")));
        QVERIFY(before.hasState(QStringLiteral("showing")));

        QVERIFY(m_driver->connectToOnlyPort());
        const AtspiAnswer after = ask({.path = {name}});
        QVERIFY2(after.error.isEmpty(), qPrintable(after.error));
        QCOMPARE(after.hasState(QStringLiteral("enabled")), usableConnected);
        QCOMPARE(after.hasState(QStringLiteral("sensitive")), usableConnected);
    }

    void commandEntryText() {
        QVERIFY(m_driver->connectToOnlyPort());
        auto* entry = qobject_cast<QLineEdit*>(m_driver->widget(u"CommandeTx"));
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("ver 2"));
        // Moves the caret from 5 to 4, off the end of the text, so the offset checked below cannot
        // be mistaken for the length.
        QTest::keyClick(entry, Qt::Key_Left);

        // In "ver 2" the range 1 to 4 holds positions 1, 2 and 3, "er " with its space, as the end
        // is not included. The line at position 3 is the whole entry, from 0 to 5, because the
        // entry has one line.
        const AtspiAnswer typed = ask({.path = {"Command"}, .range = {{1, 4}}, .lineAt = 3});
        QVERIFY2(typed.error.isEmpty(), qPrintable(typed.error));
        const QJsonObject text = typed.object[u"text"].toObject();
        QCOMPARE(text[u"characterCount"].toInt(), 5);
        QCOMPARE(text[u"caretOffset"].toInt(), 4);
        QCOMPARE(text[u"range"].toString(), "er ");
        const QJsonObject line = text[u"line"].toObject();
        QCOMPARE(line[u"text"].toString(), "ver 2");
        QCOMPARE(line[u"start"].toInt(), 0);
        QCOMPARE(line[u"end"].toInt(), 5);
        QVERIFY(typed.hasState(QStringLiteral("focused")));
        QVERIFY(typed.hasState(QStringLiteral("editable")));

        // Sent, the entry is empty again, and the bus says so.
        m_driver->click(u"Send");
        // The device gets the whole text and a carriage return although the caret stood before the
        // 2. Waiting for it first makes sure the send has happened before the bus is asked about
        // the empty entry.
        QTRY_COMPARE(m_device->received(), "ver 2\r");
        const AtspiAnswer sent = ask({.path = {"Command"}});
        QCOMPARE(sent.object[u"text"].toObject()[u"characterCount"].toInt(), 0);
    }

    // The ports differ only by what their tooltips say, which Qt hands no
    // screen reader: each entry carries it as its description, gone or present.
    void portEntriesTellTheirDevices() {
        Pty second;
        auto machine = std::make_unique<FakeDeviceLister>();
        // The lister is handed over to the window, so a reference is taken first; through it the
        // test changes the devices found later. Moving the unique_ptr leaves the object where it
        // is.
        FakeDeviceLister& devices = *machine;
        devices.devices = {SerialDevice{m_device->slavePath(), {}, false},
                           SerialDevice{second.slavePath(), {}, false}};
        // Without this the assignment would build the second window while the first still lives,
        // and two sets of equal names could be on the bus at once.
        m_driver.reset();
        m_driver = std::make_unique<WindowDriver>(std::move(machine));
        m_driver->detect();
        const auto described = [this](int port) {
            const QString entry = QStringLiteral("COM%1").arg(port);
            const AtspiAnswer answer = ask({.path = {"Port", entry}, .role = "menu item"});
            return answer.object[u"description"].toString();
        };
        for (const QString& path : {m_device->slavePath(), second.slavePath()}) {
            const int port = m_driver->entryFor(path);
            QVERIFY(port != 0);
            QCOMPARE(described(port), QStringLiteral("%1: test device at %1").arg(path));
        }

        // Only the first device goes. Its entry has to stay in the menu, still found by its path,
        // with a description that says it is gone.
        devices.devices.removeFirst();
        m_driver->detect();
        const int gone = m_driver->entryFor(m_device->slavePath());
        QVERIFY(gone != 0);
        QTRY_COMPARE(described(gone), m_device->slavePath() + QStringLiteral(": not present"));
    }

    // A ports folder passed over is told by Detect, to a screen reader too.
    void detectTellsWhatWasPassedOver() {
        auto machine = std::make_unique<FakeDeviceLister>();
        FakeDeviceLister& devices = *machine;
        m_driver.reset();
        m_driver = std::make_unique<WindowDriver>(std::move(machine));
        const QString why = QStringLiteral("The ports folder /run/user/0/glcdterm/ports is passed "
                                           "over: it is open to other users.");
        devices.passedOverReason = why;
        m_driver->detect();
        const auto described = [] {
            const AtspiAnswer answer = ask({.path = {"Port", "Detect"}, .role = "menu item"});
            return answer.object[u"description"].toString();
        };
        QTRY_COMPARE(described(), why);
        // With the reason gone, another Detect has to clear the description, or a screen reader
        // would go on telling what no longer holds.
        devices.passedOverReason.clear();
        m_driver->detect();
        QTRY_COMPARE(described(), QString());
    }

    // Opened from the menu bar a second time, its entries are told again,
    // Reconnect Automatically among them.
    void portMenuAnnouncedAtEachOpening() {
        m_driver->detect();
        QMenuBar& bar = *m_driver->window().menuBar();
        auto* port = m_driver->window().findChild<QMenu*>(QStringLiteral("Port"));
        QVERIFY(port);
        for (int opening = 1; opening <= 2; ++opening) {
            QTest::mouseClick(&bar, Qt::LeftButton, {},
                              bar.actionGeometry(port->menuAction()).center());
            QVERIFY(QTest::qWaitForWindowExposed(port));
            const MenuWalk walk = walkWithDown(*port);
            QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
            QVERIFY(walk.entries.contains(u"COM1"));
            QVERIFY(walk.entries.contains(u"Reconnect Automatically"));
            // Equality asks for the same entries in the same order, with none left out or told
            // twice.
            QVERIFY2(
                walk.announced == walk.entries,
                qPrintable(
                    QStringLiteral("opening %1: %2").arg(opening).arg(walk.announced.join(u", "))));
            // The next click opens the menu only if it is closed by then; on an open one it would
            // close it.
            QTRY_VERIFY(!port->isVisible());
        }
    }

    // The other tests rely on ask() to report a missing control, and this one shows that it does,
    // with the name in the error. One second of waiting is enough, as the control will not appear.
    void askingForWhatIsNotThereFails() {
        const AtspiAnswer answer = ask({.path = {"No such control"}, .waitSeconds = 1});
        QVERIFY(answer.object.isEmpty());
        QVERIFY2(answer.error.contains(u"No such control"), qPrintable(answer.error));
    }
};

GLCDTERM_ATSPI_TEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
