#pragma once

#include "serial/SysfsDeviceLister.h"

#include <QTemporaryDir>

#include <optional>

// The strings a USB device gives about itself; an empty one is not given.
struct UsbStrings {
    QString product;
    QString manufacturer;
    QString serial;
};

// A sysfs, /dev and /dev/serial/by-id of a test's own making, laid out as the
// kernel and udev lay them out: a device is plugged and unplugged by adding
// and removing its files.
class FakeSysfsTree {
public:
    FakeSysfsTree();

    // The folders for a lister; no virtual port folder, so that the user's own
    // simulated devices stay out.
    [[nodiscard]] DeviceFolders folders() const;
    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString devPath(const QString& ttyName) const;
    [[nodiscard]] QString byIdPath(const QString& linkName) const;

    // A USB serial adapter ("ttyUSB0") or modem ("ttyACM0"): its tty, its device
    // node, a by-id link unless `byId` is empty, and its strings.
    void plugUsb(const QString& ttyName, const QString& byId, const UsbStrings& strings = {});
    // An on-board port with the type the kernel reports for it, 0 when no UART
    // answers; without a type, the port has no type file.
    void addUart(const QString& ttyName, std::optional<int> type);
    // A tty with no device behind it, as a virtual console.
    void addVirtualConsole(const QString& ttyName);
    // The device node alone goes, as in a container that does not pass it in.
    void removeNode(const QString& ttyName);
    // The tty, its node, its USB device and its by-id link go.
    void unplug(const QString& ttyName);

private:
    [[nodiscard]] QString path(const QString& relative) const;

    QTemporaryDir m_dir;
};
