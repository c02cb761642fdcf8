#pragma once

#include "serial/DeviceLister.h"
#include "serial/VirtualPortFolder.h"

#include <QByteArray>

#include <functional>

// Where the lister looks; a test points these into a tree of its own.
struct DeviceFolders {
    QString sysfs = QStringLiteral("/sys");
    QString dev = QStringLiteral("/dev");
    QString byId = QStringLiteral("/dev/serial/by-id");
    // Asked on every listing: the folder may appear or lose its trust at any time.
    std::function<VirtualPortFolderCheck()> virtualPorts = &checkVirtualPortFolder;
};

// Lists the serial devices from the kernel's tty class in sysfs, a small
// fraction of what asking the serial library costs, and the virtual ports that
// a simulator, socat or any program with a pty announces in the per-user folder.
class SysfsDeviceLister final : public DeviceLister {
public:
    explicit SysfsDeviceLister(const DeviceFolders& folders = {});

    [[nodiscard]] QList<SerialDevice> list() override;
    [[nodiscard]] QString describe(const SerialDevice& device) override;
    [[nodiscard]] QString passedOver() const override { return m_passedOver; }

private:
    QByteArray m_ttyClass;
    QByteArray m_dev;
    QByteArray m_byId;
    std::function<VirtualPortFolderCheck()> m_virtualPorts;
    QString m_passedOver;
};
