#include "serial/SysfsDeviceLister.h"

#include "serial/VirtualPortLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// From a tty's device up to the USB device that carries the strings: the port
// of a USB serial adapter sits two levels below it, a modem's interface one.
constexpr int usbDeviceSearchDepth = 3;

// readdir in one pass: the listing runs ten times a second, and QDir costs
// several times more.
QList<QByteArray> entryNames(const QByteArray& folder) {
    QList<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name.toByteArray());
    }
    return names;
}

// The kernel's own terminals: the virtual consoles "tty1"…, "tty", "console"
// and "ptmx". Never a serial device; passing them by name spares a sysfs
// lookup each, and a sysfs lookup costs some microseconds.
bool isKernelTerminal(QByteArrayView name) {
    if (name == "tty" || name == "console" || name == "ptmx")
        return true;
    return name.startsWith("tty")
           && std::ranges::all_of(name.sliced(3), [](char c) { return c >= '0' && c <= '9'; });
}

bool exists(const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; }

// A sysfs attribute, or another small file, without its line end; empty when
// it cannot be read. Whatever sits under the name, a pipe or a link included,
// is neither waited for nor followed.
QByteArray readAttribute(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[512];
    const auto n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, n).trimmed() : QByteArray();
}

// The 8250 driver registers its ttyS ports whether or not a UART answers at
// their address; the kernel gives those without one the type 0, unknown.
bool hasUart(const QByteArray& ttyFolder) {
    bool ok = false;
    const int type = readAttribute(ttyFolder + "/type").toInt(&ok);
    return ok && type > 0;
}

// Where a link points, as the link holds it; empty when it is no link.
QByteArray linkTarget(const QByteArray& link) {
    char target[PATH_MAX];
    const auto n = ::readlink(link.constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}

// The by-id link of each device, by the device's name: "ttyUSB0" -> ".../usb-FTDI_…-port0".
QHash<QByteArray, QByteArray> byIdLinks(const QByteArray& folder) {
    QHash<QByteArray, QByteArray> links;
    for (const QByteArray& name : entryNames(folder)) {
        const QByteArray link = folder + '/' + name;
        const QByteArray targetPath = linkTarget(link);
        if (targetPath.isEmpty())
            continue;
        links.insert(targetPath.sliced(targetPath.lastIndexOf('/') + 1), link);
    }
    return links;
}

// A program announces its device by a link to its pseudo-terminal. A link
// whose program has gone, whose pty has gone to someone else since, or that
// leads to anything but a pty slave of this user's, announces nothing.
QList<SerialDevice> virtualPorts(const QString& folder) {
    QList<SerialDevice> devices;
    const QByteArray encodedFolder = QFile::encodeName(folder);
    for (const QByteArray& name : entryNames(encodedFolder)) {
        const QByteArray link = encodedFolder + '/' + name;
        if (virtualPortLink(link) == VirtualPortLink::Live)
            devices.append({QFile::decodeName(link), {}, true});
    }
    return devices;
}

// The simulator tells its own links by the owner file it keeps beside each,
// which holds the link's target; any other link is a virtual port by its name.
QString virtualPortDescription(const QString& link) {
    const QFileInfo info(link);
    const QByteArray target = linkTarget(QFile::encodeName(link));
    const QByteArray recorded =
        readAttribute(QFile::encodeName(virtualPortOwnerFile(info.path(), info.fileName())));
    if (!target.isEmpty() && recorded == target)
        return QStringLiteral("simulated device");
    return QStringLiteral("virtual port \"%1\"").arg(info.fileName());
}

QString usbDescription(const QDir& usbDevice) {
    const auto attribute = [&](const QString& name) {
        return QString::fromUtf8(readAttribute(QFile::encodeName(usbDevice.filePath(name))));
    };
    QStringList parts;
    for (const QString& text :
         {attribute(QStringLiteral("product")), attribute(QStringLiteral("manufacturer"))}) {
        if (!text.isEmpty())
            parts.append(text);
    }
    const QString serialNumber = attribute(QStringLiteral("serial"));
    if (!serialNumber.isEmpty())
        parts.append(QStringLiteral("serial number %1").arg(serialNumber));
    return parts.join(QStringLiteral(", "));
}

} // namespace

SysfsDeviceLister::SysfsDeviceLister(const DeviceFolders& folders)
    : m_ttyClass(QFile::encodeName(folders.sysfs) + "/class/tty/")
    , m_dev(QFile::encodeName(folders.dev) + '/')
    , m_byId(QFile::encodeName(folders.byId))
    , m_virtualPorts(folders.virtualPorts) {}

QList<SerialDevice> SysfsDeviceLister::list() {
    const auto links = byIdLinks(m_byId);
    QList<SerialDevice> devices;
    for (const QByteArray& name : entryNames(m_ttyClass)) {
        if (isKernelTerminal(name))
            continue;
        const QByteArray ttyFolder = m_ttyClass + name;
        // Every ttyS has a device, the driver's; whether a UART is there is the question.
        const bool hasDevice =
            name.startsWith("ttyS") ? hasUart(ttyFolder) : exists(ttyFolder + "/device");
        const QByteArray node = m_dev + name;
        if (!hasDevice || !exists(node))
            continue;
        devices.append({QFile::decodeName(node), QFile::decodeName(links.value(name)), false});
    }
    const VirtualPortFolderCheck folder = m_virtualPorts();
    m_passedOver = folder.ok() ? QString() : folder.failure();
    if (folder.ok() && !folder.value().isEmpty())
        devices.append(virtualPorts(folder.value()));
    return devices;
}

QString SysfsDeviceLister::describe(const SerialDevice& device) {
    if (device.virtualPort)
        return virtualPortDescription(device.path);
    const QString name = QFileInfo(device.path).fileName();
    const QString sysfsDevice =
        QFileInfo(QFile::decodeName(m_ttyClass) + name + QStringLiteral("/device"))
            .canonicalFilePath();
    if (sysfsDevice.isEmpty())
        return {};
    QDir folder(sysfsDevice);
    for (int level = 0; level <= usbDeviceSearchDepth; ++level) {
        if (folder.exists(QStringLiteral("idVendor")))
            return usbDescription(folder);
        if (!folder.cdUp())
            break;
    }
    return {};
}
