/*
 * Works a real window through its child objects, looked up by name and type at each call, so a
 * renamed control breaks the lookup here. Menu entries are triggered as actions and buttons get
 * mouse events. A picture is chosen in steps: the button opens the dialog, which must still be
 * open when the click returns, then the path is set and the dialog accepted.
 */
#include "WindowDriver.h"

#include "serial/DeviceLister.h"
#include "terminal/ConsoleView.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

int openDeviceDescriptors() {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System keeps the links to devices in the listing; the standard streams may count too,
    // so compare counts rather than expect zero.
    for (const QFileInfo& fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget().startsWith(u"/dev/");
    return count;
}

// The kernel reports resolved targets, so a path that is itself a symbolic link matches nothing.
int openDescriptors(const QString& path) {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget() == path;
    return count;
}

WindowDriver::WindowDriver(std::unique_ptr<DeviceLister> devices)
    : m_main(std::make_unique<Main>(std::move(devices))) {
    m_main->show();
}

QAction* WindowDriver::action(QStringView name) const {
    return m_main->findChild<QAction*>(name.toString());
}

QWidget* WindowDriver::widget(QStringView name) const {
    return m_main->findChild<QWidget*>(name.toString());
}

PortCom& WindowDriver::port() const {
    return *m_main->findChild<PortCom*>(QStringLiteral("PortCom"));
}

ConsoleView& WindowDriver::console() const {
    return *m_main->findChild<ConsoleView*>(QStringLiteral("Console"));
}

QMessageBox* WindowDriver::message() const {
    auto* box = m_main->findChild<QMessageBox*>(QStringLiteral("Message"));
    return box && box->isVisible() ? box : nullptr;
}

bool WindowDriver::connected() const { return action(u"Connect")->text() == u"Disconnect"; }

int WindowDriver::entryFor(const QString& devicePath) const {
    // Every tooltip starts with an empty string, so an empty path would match the first visible
    // entry.
    if (devicePath.isEmpty())
        return 0;
    for (int port = 1; port <= Main::comEntryCount; ++port) {
        const QAction* entry = action(QStringLiteral("COM%1").arg(port));
        if (entry->isVisible() && entry->toolTip().startsWith(devicePath))
            return port;
    }
    return 0;
}

void WindowDriver::detect() { action(u"Detect")->trigger(); }

void WindowDriver::choose(int port) { action(QStringLiteral("COM%1").arg(port))->trigger(); }

void WindowDriver::clickConnect() { action(u"Connect")->trigger(); }

void WindowDriver::typeLine(const QString& text) {
    qobject_cast<QLineEdit*>(widget(u"CommandeTx"))->setText(text);
    click(u"Send");
}

void WindowDriver::click(QStringView button) {
    QTest::mouseClick(qobject_cast<QPushButton*>(widget(button)), Qt::LeftButton);
}

void WindowDriver::loadPicture(const QString& path) {
    choosePicture(path);
    pressOpen();
}

void WindowDriver::choosePicture(const QString& path) {
    click(u"LoadImage");
    fileDialog()->selectFile(path);
    fileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
}

// accept() is protected in QFileDialog, so it is called by name.
void WindowDriver::pressOpen() { QMetaObject::invokeMethod(fileDialog(), "accept"); }

void WindowDriver::handBackPicture(const QString& path) {
    click(u"LoadImage");
    fileDialog()->selectFile(path);
    // Ends the dialog without accept() and its checks, so a path to no file is handed back too.
    static_cast<QDialog*>(fileDialog())->done(QDialog::Accepted);
}

QFileDialog* WindowDriver::fileDialog() const {
    return m_main->findChild<QFileDialog*>(QStringLiteral("CommonDialog"));
}
