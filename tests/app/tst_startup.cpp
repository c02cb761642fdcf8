/*
 * Opens the main window on a fake device lister and checks what a user meets before connecting:
 * places and captions, what is enabled, menus, focus order, keys and the detection timer. init()
 * gives each test, and each row of a table, a window of its own, and cleanup() destroys it, so
 * typed text and focus do not carry over. Stored settings do outlive a window; the test of the
 * console's form relies on that and clears them before and after.
 */
#include "support/FakeDeviceLister.h"
#include "support/ReceivedText.h"
#include "support/WindowDriver.h"

#include "app/UserSettings.h"
#include "terminal/widgets/ConsoleView.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The window as it opens: every control in its place and start state.
class tst_Startup final : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowDriver> m_driver;

private slots:
    // Waits until the window is on screen, since the checks of visibility and focus mean little
    // before that. If the wait fails, the test itself is not run.
    void init() {
        m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
        QVERIFY(m_driver->waitExposed());
    }
    // Runs after a failed test too, so its window does not stay open beside the next one.
    void cleanup() { m_driver.reset(); }

    // Timestamps and Hex, as the console's menu last left them, in the next run.
    void consoleFormRememberedForTheNextRun() {
        // The window from init() may have read older settings; it is replaced by the first
        // nextRun(), which starts from none.
        userSettings().clear();
        // The new window is built before the assignment destroys the old one. The form must
        // therefore be stored when it is chosen, not when the window closes.
        const auto nextRun = [this] {
            m_driver = std::make_unique<WindowDriver>(std::make_unique<FakeDeviceLister>());
            return m_driver->console().form();
        };
        QCOMPARE(nextRun(), ShownForm{});
        m_driver->chooseInConsoleMenu(QStringLiteral("Timestamps"));
        m_driver->chooseInConsoleMenu(QStringLiteral("Hex"));
        QCOMPARE(nextRun(), (ShownForm{true, true}));
        // Choosing an entry again switches it off: the form goes from {true, true} to {false,
        // true}, and Hex is left alone.
        m_driver->chooseInConsoleMenu(QStringLiteral("Timestamps"));
        QCOMPARE(nextRun(), (ShownForm{false, true}));
        // Leaves nothing stored, so windows opened by later tests start with the default form.
        userSettings().clear();
    }

    void controls_data() {
        // Places are relative to each control's parent. The enabled column holds the control's own
        // state, and the caption is compared for buttons only.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("accessibleName");
        // Places in pixels: the twips of the layout divided by 15.
        QTest::newRow("command entry") << "CommandeTx"
                                       << "" << QRect(0, 0, 433, 19) << false << "Command";
        QTest::newRow("console") << "Console"
                                 << "" << QRect(0, 22, 433, 275) << true << "Console";
        QTest::newRow("frame") << "Frame"
                               << "" << QRect(438, -12, 145, 409) << false << "";
        QTest::newRow("send") << "Send"
                              << "SEND" << QRect(6, 14, 135, 19) << true << "SEND";
        QTest::newRow("clear") << "ClearConsole"
                               << "CLR CONSOLE" << QRect(6, 36, 135, 19) << true << "CLR CONSOLE";
        QTest::newRow("image") << "LoadImage"
                               << "IMAGE" << QRect(6, 220, 135, 19) << true << "IMAGE";
        QTest::newRow("send image")
            << "SendImg"
            << "SEND IMAGE" << QRect(6, 242, 135, 19) << false << "SEND IMAGE";
        QTest::newRow("preview") << "Picture1"
                                 << "" << QRect(444, 252, 132, 68) << true << "Preview";
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QFETCH(bool, enabled);
        QFETCH(QString, accessibleName);
        QWidget* control = m_driver->widget(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), place);
        QVERIFY(control->isVisible());
        // isEnabledTo() leaves the parent's state out. SEND is enabled by this measure, yet cannot
        // be used at start because a widget above it is disabled.
        QCOMPARE(control->isEnabledTo(control->parentWidget()), enabled);
        QCOMPARE(control->accessibleName(), accessibleName);
        if (auto* button = qobject_cast<QPushButton*>(control))
            QCOMPARE(button->text(), caption);
        if (auto* entry = qobject_cast<QLineEdit*>(control))
            QVERIFY(entry->text().isEmpty());
    }

    // isEnabled() counts the parents too, unlike the check in controls(), and so tells whether a
    // click would work. SEND is still the default button while it is disabled.
    void buttonsAreUnusableUntilConnected() {
        for (const char* name : {"Send", "ClearConsole", "LoadImage", "SendImg"})
            QVERIFY2(!m_driver->widget(QString(QLatin1StringView(name)))->isEnabled(), name);
        QVERIFY(qobject_cast<QPushButton*>(m_driver->widget(QStringLiteral("Send")))->isDefault());
        QVERIFY(m_driver->widget(QStringLiteral("Console"))->hasFocus());
    }

    void windowIsFixedWithABlankTitle() {
        QVERIFY(m_driver->window().windowTitle().trimmed().isEmpty());
        QCOMPARE(m_driver->window().centralWidget()->size(), QSize(584, 321));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(m_driver->window().minimumSize(), m_driver->window().maximumSize());
        const Qt::WindowFlags flags = m_driver->window().windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // While SEND cannot be clicked, Enter in the console breaks the line; Tab
    // leaves it for the next control and types nothing.
    void consoleKeysWhileDisconnected() {
        // A widget has the keyboard focus only in an active window, so the focus check after Tab
        // depends on this wait.
        m_driver->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_driver->window()));
        ConsoleView* console = &m_driver->console();
        console->setFocus();
        QTest::keyClicks(console, QStringLiteral("ab"));
        QTest::keyClick(console, Qt::Key_Return);
        // Return has ended the line, so "ab" counts as one complete line. The text after Tab must
        // still be "ab" and its line break.
        QCOMPARE(receivedLines(*console), QList<QByteArray>{"ab"});
        QTest::keyClick(console, Qt::Key_Tab);
        QVERIFY(!console->hasFocus());
        QCOMPARE(console->shownText(), QStringLiteral("ab\n"));
    }

    // Follows the focus chain, which is a ring, from the command entry until it comes round again.
    // Widgets not in the list are passed over, so only the order of the named ones matters. The
    // loop tests at its end because it starts on the widget that stops it.
    void tabOrder() {
        const QStringList expected{"CommandeTx", "Console",  "ClearConsole", "Send",
                                   "LoadImage",  "Picture1", "SendImg"};
        QStringList seen;
        QWidget* w = m_driver->widget(expected.first());
        do {
            if (expected.contains(w->objectName()))
                seen << w->objectName();
            w = w->nextInFocusChain();
        } while (w != m_driver->widget(expected.first()));
        QCOMPARE(seen, expected);
    }

    void menus() {
        const QList<QAction*> bar = m_driver->window().menuBar()->actions();
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->text(), "Menu");
        QCOMPARE(bar[1]->text(), "Port");
        QStringList menuEntries;
        for (QAction* entry : bar[0]->menu()->actions())
            menuEntries << entry->text();
        QCOMPARE(menuEntries, QStringList({"Connect", "Exit"}));

        QStringList portEntries{"Detect", "COM"};
        for (int i = 1; i <= 15; ++i)
            portEntries << QStringLiteral("COM%1").arg(i);
        // Below the ports, apart from them, an option that is off at first.
        portEntries << QString() << QStringLiteral("Reconnect Automatically");
        QStringList seen;
        // The separator shows up as an entry with empty text, matched by the empty string in the
        // expected list.
        for (QAction* entry : bar[1]->menu()->actions()) {
            seen << entry->text();
            QVERIFY(!entry->isChecked());
            QVERIFY(entry->shortcut().isEmpty());
            // With no devices found, "COM" and COM1 to COM15 are hidden, while Detect, the
            // separator and the reconnect option are visible.
            QCOMPARE(entry->isVisible(), !entry->text().startsWith(u"COM"));
        }
        QCOMPARE(seen, portEntries);
    }

    // No port is picked at start, so detection must be running, ten times a second.
    void detectionTimerRuns() {
        auto* timer = m_driver->window().findChild<QTimer*>(QStringLiteral("TimerCheckCom"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 100);
    }

    void enterDoesNothingWhileDisconnected() {
        // widget() gives a plain QWidget, which has no clicked signal to point at, so the signal
        // is named as text and looked up at run time.
        QSignalSpy clicks(m_driver->widget(QStringLiteral("Send")), SIGNAL(clicked()));
        // The key goes to the window, where Enter would press the default button. That is SEND,
        // which is disabled, so no click may follow.
        QTest::keyClick(&m_driver->window(), Qt::Key_Return);
        QCOMPARE(clicks.count(), 0);
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
