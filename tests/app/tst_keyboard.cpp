#include "support/FakeDeviceLister.h"
#include "support/Pty.h"
#include "support/WindowDriver.h"

#include "terminal/widgets/ConsoleView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

// The keyboard as the user has it: where the keys go around Connect, and the
// command entry's history under Up and Down.
class tst_Keyboard final : public QObject {
    Q_OBJECT
    std::unique_ptr<Pty> m_device;
    std::unique_ptr<WindowDriver> m_driver;

    QLineEdit* entry() { return qobject_cast<QLineEdit*>(m_driver->widget(u"CommandeTx")); }
    // Keys typed where the keyboard is, as the user types them.
    static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // An open menu takes the keys while it is open.
    static void pressWhereTheKeysGo(QKeyCombination key) {
        QWidget* target = QApplication::activePopupWidget();
        QTest::keyClick(target ? target : QApplication::focusWidget(), key.key(),
                        key.keyboardModifiers());
    }

private slots:
    void init() {
        m_device = std::make_unique<Pty>();
        m_driver = std::make_unique<WindowDriver>(machineWith(m_device->slavePath()));
        m_driver->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_driver->window()));
        m_driver->detect();
        m_driver->choose(1);
    }
    void cleanup() {
        m_driver.reset();
        m_device.reset();
    }

    void keysGoToTheEntryWhileConnected() {
        QCOMPARE(QApplication::focusWidget(), &m_driver->console());
        m_driver->clickConnect();
        QCOMPARE(QApplication::focusWidget(), entry());
        type(QStringLiteral("hello"));
        press(Qt::Key_Return);
        QTRY_COMPARE(m_device->received(), QByteArray("hello\r"));
        QVERIFY(entry()->text().isEmpty());

        m_driver->clickConnect();
        QCOMPARE(QApplication::focusWidget(), &m_driver->console());
        m_driver->clickConnect();
        QCOMPARE(QApplication::focusWidget(), entry());
    }

    // After a click on a button beside the console the keys are the entry's
    // again: the next line typed and Enter reach the device, not the button.
    void aClickLeavesTheKeysWithTheEntry_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typedBefore");
        QTest::addColumn<QByteArray>("clickSends");
        QTest::newRow("send") << QStringLiteral("Send") << QStringLiteral("first")
                              << QByteArray("first\r");
        QTest::newRow("clear console")
            << QStringLiteral("ClearConsole") << QString() << QByteArray("0\r");
    }
    void aClickLeavesTheKeysWithTheEntry() {
        QFETCH(QString, button);
        QFETCH(QString, typedBefore);
        QFETCH(QByteArray, clickSends);
        m_driver->clickConnect();
        type(typedBefore);
        QTest::mouseClick(&m_driver->button(button), Qt::LeftButton);
        QTRY_COMPARE(m_device->received(), clickSends);
        QCOMPARE(QApplication::focusWidget(), entry());
        type(QStringLiteral("next"));
        press(Qt::Key_Return);
        QTRY_COMPARE(m_device->received(), clickSends + "next\r");
        QVERIFY(entry()->text().isEmpty());
    }

    // From the keyboard, a button keeps the focus it was given by Tab.
    void aKeyPressOnAButtonLeavesItTheFocus() {
        m_driver->clickConnect();
        QPushButton& clear = m_driver->button(u"ClearConsole");
        clear.setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QTRY_COMPARE(m_device->received(), QByteArray("0\r"));
        QCOMPARE(QApplication::focusWidget(), &clear);
    }

    void upAndDownWalkTheLinesSent() {
        m_driver->clickConnect();
        for (const char* line : {"first", "second", "second", "third"}) {
            type(QLatin1StringView(line));
            press(Qt::Key_Return);
        }
        QTRY_COMPARE(m_device->received(), QByteArray("first\rsecond\rsecond\rthird\r"));
        type(QStringLiteral("unsent"));

        const auto walk = [this](std::initializer_list<Qt::Key> keys) {
            QStringList shown;
            for (const Qt::Key key : keys) {
                press(key);
                shown.append(entry()->text());
            }
            return shown;
        };
        QCOMPARE(walk({Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}),
                 (QStringList{"third", "second", "first", "first"}));
        // A recalled line changed by the user stays changed while walking.
        type(QStringLiteral(" again"));
        QCOMPARE(walk({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}),
                 (QStringList{"second", "third", "unsent", "third", "second"}));
        press(Qt::Key_Up);
        QCOMPARE(entry()->text(), QStringLiteral("first again"));

        // Sending it makes it the newest line; the device gets what the entry read.
        m_device->clearReceived();
        press(Qt::Key_Return);
        QTRY_COMPARE(m_device->received(), QByteArray("first again\r"));
        QCOMPARE(walk({Qt::Key_Up, Qt::Key_Up}), (QStringList{"first again", "third"}));
    }

    // F10 or a lone Alt open the first menu with its first entry chosen; the
    // same keys close it; Alt with another key or Shift+F10 open nothing.
    void menuBarKeys_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("open");
        QTest::newRow("F10") << QList<int>{Qt::Key_F10} << "Menu";
        QTest::newRow("lone Alt") << QList<int>{Qt::Key_Alt} << "Menu";
        QTest::newRow("F10, then Right") << QList<int>{Qt::Key_F10, Qt::Key_Right} << "Port";
        QTest::newRow("F10 twice") << QList<int>{Qt::Key_F10, Qt::Key_F10} << "";
        QTest::newRow("F10, then Alt") << QList<int>{Qt::Key_F10, Qt::Key_Alt} << "";
        QTest::newRow("Alt+M") << QList<int>{(Qt::AltModifier | Qt::Key_M).toCombined()} << "";
        QTest::newRow("Shift+F10")
            << QList<int>{(Qt::ShiftModifier | Qt::Key_F10).toCombined()} << "";
    }
    void menuBarKeys() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, open);
        QWidget* focus = QApplication::focusWidget();
        for (const int combined : keys)
            pressWhereTheKeysGo(QKeyCombination::fromCombined(combined));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu ? menu->title() : QString(), open);
        if (menu) {
            QCOMPARE(menu->activeAction(), menu->actions().first());
            pressWhereTheKeysGo(Qt::Key_Escape);
        }
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(QApplication::focusWidget(), focus);
    }

    // Keys alone, as a user without a mouse connects.
    void connectFromTheKeyboard() {
        QVERIFY(!m_driver->connected());
        pressWhereTheKeysGo(Qt::Key_F10);
        pressWhereTheKeysGo(Qt::Key_Return);
        QVERIFY(m_driver->connected());
        QCOMPARE(QApplication::focusWidget(), entry());
    }

    // Each control that takes the focus looks otherwise with it: the default
    // button, which looks focused either way, and the preview too.
    void focusIsShown_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"CommandeTx", "Console", "ClearConsole", "Send", "LoadImage", "Picture1"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void focusIsShown() {
        QFETCH(QString, name);
        m_driver->clickConnect();
        QWidget* control = m_driver->widget(name);
        QWidget* elsewhere = m_driver->widget(name == u"CommandeTx" ? u"Console" : u"CommandeTx");
        Main& window = m_driver->window();
        const QRect around(control->mapTo(&window, QPoint(0, 0)) - QPoint(4, 4),
                           control->size() + QSize(8, 8));
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        const QImage focused = window.grab(around).toImage();
        elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), elsewhere);
        QVERIFY(focused != window.grab(around).toImage());
    }

    // Find and Save reach the console from the entry, where the keys are while connected.
    void findAndSaveFromTheEntry() {
        m_driver->clickConnect();
        QCOMPARE(QApplication::focusWidget(), entry());
        QTest::keySequence(entry(), QKeySequence::Find);
        QLineEdit& find = m_driver->console().findField();
        QVERIFY(find.isVisible());
        QCOMPARE(QApplication::focusWidget(), &find);

        entry()->setFocus();
        QTest::keySequence(entry(), QKeySequence::Save);
        auto* save = m_driver->window().findChild<QFileDialog*>(QStringLiteral("SaveConsole"));
        QVERIFY(save);
        QTRY_VERIFY(save->isVisible());
        save->reject();
        QVERIFY(entry()->text().isEmpty());
    }

    // What the entry shows is what goes: the lines apart, then one command line each.
    void aPasteOfLinesSendsALineEach() {
        m_driver->clickConnect();
        type(QStringLiteral("say "));
        QGuiApplication::clipboard()->setText(QStringLiteral("cmd1\ncmd2\r\ncmd3"));
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
        QCOMPARE(entry()->text(), QStringLiteral(u"say cmd1\u23CEcmd2\u23CEcmd3"));
        QCOMPARE(entry()->cursorPosition(), entry()->text().size());
        QVERIFY2(entry()->toolTip().contains(u"3 lines"), qPrintable(entry()->toolTip()));

        press(Qt::Key_Return);
        QTRY_COMPARE(m_device->received(), QByteArray("say cmd1\rcmd2\rcmd3\r"));
        QVERIFY(entry()->text().isEmpty());
        QVERIFY(entry()->toolTip().isEmpty());
        press(Qt::Key_Up);
        QCOMPARE(entry()->text(), QStringLiteral("cmd3"));
        press(Qt::Key_Up);
        QCOMPARE(entry()->text(), QStringLiteral("cmd2"));
    }
};

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
