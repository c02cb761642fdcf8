/*
 * Builds a small sysfs and dev tree in a temporary folder, where code that is given these folders
 * finds made-up serial devices. Adding a device makes its sysfs entries and then an ordinary file
 * as its node in dev; a USB device can also get a by-id link to that node. Unplugging takes the
 * entries, the node and the links away again. A failure while building ends the program at once.
 */
#include "FakeSysfsTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

void makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        qFatal("cannot create %s", qPrintable(folder));
}

// Makes the parent folders as needed and ends the text with a newline, so even a node written with
// empty text holds one byte.
void writeFile(const QString& file, const QString& text) {
    makeFolder(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8() + '\n') < 0)
        qFatal("cannot write %s", qPrintable(file));
}

// The target is stored as given and need not exist. An existing link makes this fail, so a USB
// device or UART cannot be added twice under one name without unplug() in between.
void makeLink(const QString& target, const QString& link) {
    makeFolder(QFileInfo(link).path());
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        qFatal("cannot link %s", qPrintable(link));
}

} // namespace

FakeSysfsTree::FakeSysfsTree() {
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    makeFolder(path(QStringLiteral("sys/class/tty")));
    makeFolder(path(QStringLiteral("dev/serial/by-id")));
}

DeviceFolders FakeSysfsTree::folders() const {
    return {path(QStringLiteral("sys")), path(QStringLiteral("dev")),
            path(QStringLiteral("dev/serial/by-id")),
            [] { return VirtualPortFolderCheck(QString()); }};
}

QString FakeSysfsTree::devPath(const QString& ttyName) const {
    return path(QStringLiteral("dev/") + ttyName);
}

QString FakeSysfsTree::byIdPath(const QString& linkName) const {
    return path(QStringLiteral("dev/serial/by-id/") + linkName);
}

void FakeSysfsTree::plugUsb(const QString& ttyName, const QString& byId,
                            const UsbStrings& strings) {
    const QString usbDevice = path(QStringLiteral("sys/devices/usb1/") + ttyName);
    writeFile(usbDevice + QStringLiteral("/idVendor"), QStringLiteral("0403"));
    const std::pair<QString, QString> attributes[] = {
        {QStringLiteral("product"), strings.product},
        {QStringLiteral("manufacturer"), strings.manufacturer},
        {QStringLiteral("serial"), strings.serial}};
    for (const auto& [name, text] : attributes) {
        // An empty string leaves the attribute's file out, rather than making a blank one.
        if (!text.isEmpty())
            writeFile(usbDevice + u'/' + name, text);
    }
    // A modem's tty hangs off the USB interface; an adapter's off a port below it.
    const QString usbInterface = usbDevice + QStringLiteral("/1-1:1.0");
    // ttyACM0 ends at usb1/ttyACM0/1-1:1.0, while ttyUSB0 ends one level deeper, at
    // usb1/ttyUSB0/1-1:1.0/ttyUSB0.
    const QString ttyDevice =
        ttyName.startsWith(QStringLiteral("ttyACM")) ? usbInterface : usbInterface + u'/' + ttyName;
    makeFolder(ttyDevice);
    makeLink(ttyDevice, path(QStringLiteral("sys/class/tty/%1/device").arg(ttyName)));
    writeFile(devPath(ttyName), {});
    // Relative to the link's own folder: from dev/serial/by-id, two steps up lead to dev.
    if (!byId.isEmpty())
        makeLink(QStringLiteral("../../") + ttyName, byIdPath(byId));
}

// All UARTs share one platform folder. Without a type, no "type" file is made.
void FakeSysfsTree::addUart(const QString& ttyName, std::optional<int> type) {
    const QString platformDevice = path(QStringLiteral("sys/devices/platform/serial8250"));
    makeFolder(platformDevice);
    const QString ttyFolder = path(QStringLiteral("sys/class/tty/") + ttyName);
    makeLink(platformDevice, ttyFolder + QStringLiteral("/device"));
    if (type)
        writeFile(ttyFolder + QStringLiteral("/type"), QString::number(*type));
    writeFile(devPath(ttyName), {});
}

// Has no "device" link, unlike the USB devices and UARTs.
void FakeSysfsTree::addVirtualConsole(const QString& ttyName) {
    makeFolder(path(QStringLiteral("sys/class/tty/") + ttyName));
    writeFile(devPath(ttyName), {});
}

// Leaves the sysfs entries in place, so the device stays listed there without a node.
void FakeSysfsTree::removeNode(const QString& ttyName) { QFile::remove(devPath(ttyName)); }

void FakeSysfsTree::unplug(const QString& ttyName) {
    // Removes the "device" link without following it, so the platform folder shared by the UARTs
    // stays.
    QDir(path(QStringLiteral("sys/class/tty/") + ttyName)).removeRecursively();
    QDir(path(QStringLiteral("sys/devices/usb1/") + ttyName)).removeRecursively();
    removeNode(ttyName);
    QDir byId(path(QStringLiteral("dev/serial/by-id")));
    // The node is gone by now, so its by-id links dangle; QDir::System is what makes the listing
    // include broken links.
    for (const QFileInfo& link :
         byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Compares the whole last part of the target, so unplugging ttyUSB1 keeps the link of
        // ttyUSB10.
        if (QFileInfo(link.symLinkTarget()).fileName() == ttyName)
            QFile::remove(link.filePath());
    }
}

QString FakeSysfsTree::path(const QString& relative) const { return m_dir.filePath(relative); }
