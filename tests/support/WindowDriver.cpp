/*
 * Builds and shows the application's main window inside the test process, then works it through
 * child objects looked up by object name. Whether it is connected and which devices are present is
 * read from action texts and tooltips. Connecting runs from detection through the choice of a Port
 * entry to the Connect action, in that order. File dialogs are looked up only after the console
 * menu or the image button has been used to open them.
 */
#include "WindowDriver.h"

#include "FileDialogInput.h"
#include "RunUntil.h"

#include "serial/DeviceLister.h"
#include "serial/SysfsDeviceLister.h"
#include "terminal/widgets/ConsoleView.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

WindowDriver::WindowDriver()
    : WindowDriver(std::make_unique<SysfsDeviceLister>()) {}

WindowDriver::WindowDriver(std::unique_ptr<DeviceLister> devices)
    : m_main(std::make_unique<Main>(std::move(devices))) {
    m_main->show();
}

WindowDriver::WindowDriver(DetectCom detectCom, const StartChoice& choice)
    : m_main(std::make_unique<Main>(std::move(detectCom))) {
    m_main->show();
    m_main->start(choice);
}

bool WindowDriver::waitExposed() { return QTest::qWaitForWindowExposed(m_main.get()); }

QAction* WindowDriver::action(QStringView name) const {
    return m_main->findChild<QAction*>(name.toString());
}

QWidget* WindowDriver::widget(QStringView name) const {
    return m_main->findChild<QWidget*>(name.toString());
}

// The lookup is dereferenced unchecked, as in port() and console(), so the name must belong to an
// existing button; action() and widget() return null instead.
QPushButton& WindowDriver::button(QStringView name) const {
    return *m_main->findChild<QPushButton*>(name.toString());
}

PortCom& WindowDriver::port() const {
    return *m_main->findChild<PortCom*>(QStringLiteral("PortCom"));
}

ConsoleView& WindowDriver::console() const {
    return *m_main->findChild<ConsoleView*>(QStringLiteral("Console"));
}

// A box that exists but is hidden counts as no message, so a dismissed one is not reported.
QMessageBox* WindowDriver::message() const {
    auto* box = m_main->findChild<QMessageBox*>(QStringLiteral("Message"));
    return box && box->isVisible() ? box : nullptr;
}

bool WindowDriver::connected() const { return action(u"Connect")->text() == u"Disconnect"; }

QImage WindowDriver::preview() const {
    return m_main->findChild<QLabel*>(QStringLiteral("Picture1"))
        ->pixmap()
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QList<int> WindowDriver::presentEntries() const {
    QList<int> present;
    for (int port = 1; port <= Main::comEntryCount; ++port) {
        const QAction* entry = action(QStringLiteral("COM%1").arg(port));
        if (entry->isVisible() && !entry->toolTip().endsWith(u": not present"))
            present << port;
    }
    return present;
}

// Returns the first match in ascending order; entries start at COM1, so 0 cannot be mistaken for
// one. A device that is gone can still match: for "/run/a", the tooltip "/run/a: not present"
// passes the prefix test.
int WindowDriver::entryFor(const QString& devicePath) const {
    if (devicePath.isEmpty())
        return 0;
    for (int port = 1; port <= Main::comEntryCount; ++port) {
        const QAction* entry = action(QStringLiteral("COM%1").arg(port));
        // The path alone, or "path: what it is": a bare prefix takes /dev/pts/10 for /dev/pts/1.
        const QString tip = entry->toolTip();
        if (entry->isVisible() && (tip == devicePath || tip.startsWith(devicePath + u':')))
            return port;
    }
    return 0;
}

void WindowDriver::detect() { action(u"Detect")->trigger(); }

void WindowDriver::choose(int port) { action(QStringLiteral("COM%1").arg(port))->trigger(); }

void WindowDriver::clickConnect() { action(u"Connect")->trigger(); }

bool WindowDriver::connectToOnlyPort() {
    detect();
    choose(1);
    clickConnect();
    return connected();
}

bool WindowDriver::connectTo(const QString& linkPath, std::chrono::milliseconds within) {
    const QString present = linkPath + QStringLiteral(": simulated");
    int port = 0;
    // Each look presses Detect again and leaves the entry found in the outer `port`, which is
    // chosen once the wait succeeds. The tooltip is tested as well because entryFor() alone would
    // accept an entry marked not present.
    const auto listed = [&] {
        detect();
        port = entryFor(linkPath);
        return port != 0
               && action(QStringLiteral("COM%1").arg(port))->toolTip().startsWith(present);
    };
    if (!runUntil(listed, within))
        return false;
    // Picked while connected, the port takes the link over.
    const bool wasConnected = connected();
    // Connect and Disconnect are one action, so the state is read before choosing; triggering it
    // on an open link would ask to disconnect.
    choose(port);
    if (!wasConnected)
        clickConnect();
    return connected();
}

void WindowDriver::typeLine(const QString& text) {
    qobject_cast<QLineEdit*>(widget(u"CommandeTx"))->setText(text);
    click(u"Send");
}

// The parameter hides the member function of the same name, hence `this->`.
void WindowDriver::click(QStringView button) {
    QTest::mouseClick(&this->button(button), Qt::LeftButton);
}

void WindowDriver::loadPicture(const QString& path) {
    choosePicture(path);
    pressOpen();
}

// sendEvent() delivers the event before it returns, so a menu popped up by the handler can be
// looked for at once. Children of that name that are not visible are passed over.
QMenu* WindowDriver::consoleMenu() const {
    QWidget* viewport = console().viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, viewport->rect().center(),
                            viewport->mapToGlobal(viewport->rect().center()));
    QCoreApplication::sendEvent(viewport, &event);
    for (auto* menu : m_main->findChildren<QMenu*>(QStringLiteral("ConsoleMenu"))) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// A failed QVERIFY normally returns from this function only, so startLog() and sendFile() carry on
// and meet their own check of the dialog.
void WindowDriver::chooseInConsoleMenu(const QString& name) {
    QMenu* menu = consoleMenu();
    QVERIFY(menu);
    // actions() returns its list by value; the named copy keeps the iterator found below valid.
    const auto entries = menu->actions();
    const auto entry = std::ranges::find(entries, name, &QAction::objectName);
    QVERIFY(entry != entries.end());
    QVERIFY((*entry)->isEnabled());
    (*entry)->trigger();
    // trigger() does not close a menu opened this way, and one left visible could be found by the
    // next consoleMenu() call.
    menu->close();
}

void WindowDriver::startLog(const QString& path) {
    chooseInConsoleMenu(QStringLiteral("LogToFile"));
    auto* dialog = m_main->findChild<QFileDialog*>(QStringLiteral("LogFile"));
    QVERIFY(dialog && dialog->isVisible());
    typeFileName(*dialog, path);
    ::pressOpen(*dialog);
}

void WindowDriver::sendFile(const QString& path) {
    chooseInConsoleMenu(QStringLiteral("SendFile"));
    auto* dialog = m_main->findChild<QFileDialog*>(QStringLiteral("StepFile"));
    QVERIFY(dialog && dialog->isVisible());
    typeFileName(*dialog, path);
    ::pressOpen(*dialog);
}

// The dialog must exist by the time the click returns, since it is looked up and dereferenced
// straight away.
void WindowDriver::choosePicture(const QString& path) {
    click(u"LoadImage");
    typeFileName(*fileDialog(), path);
}

void WindowDriver::pressOpen() { ::pressOpen(*fileDialog()); }

void WindowDriver::handBackPicture(const QString& path) {
    click(u"LoadImage");
    handBack(*fileDialog(), path);
}

QFileDialog* WindowDriver::fileDialog() const {
    return m_main->findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
}

// The first failed check ends this function but not its caller, which can ask
// QTest::currentTestFailed() whether to go on.
void verifyDisconnected(const WindowDriver& driver) {
    QCOMPARE(driver.action(u"Connect")->text(), QStringLiteral("Connect"));
    QVERIFY(!driver.port().PortOpen());
    QVERIFY(!driver.widget(u"CommandeTx")->isEnabled());
    QVERIFY(!driver.widget(u"Frame")->isEnabled());
}
