#include "serial/PortNaming.h"

#include "serial/PortDetection.h"
#include "serial/VirtualPortFolder.h"

#include <QFileInfo>

QList<qint16> presentPorts(const DetectCom& probe) {
    QList<qint16> ports;
    for (qint16 port = ComNumbers::firstPort; port <= ComNumbers::lastGiven; ++port) {
        if (EnumComPorts(probe, port) > 0)
            ports.append(port);
    }
    return ports;
}

std::optional<qint16> portNamed(const DetectCom& probe, const QString& name) {
    const QList<qint16> ports = presentPorts(probe);
    for (const qint16 port : ports) {
        if (name == QStringLiteral("COM%1").arg(port))
            return port;
    }
    // A bare name is a link in the virtual port folder; a path names the device
    // it leads to, whatever links lie on the way.
    const QString path = name.contains(u'/') ? name : virtualPortFolderPath() + u'/' + name;
    for (const qint16 port : ports) {
        if (probe.devicePath(port) == path)
            return port;
    }
    const QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty())
        return std::nullopt;
    for (const qint16 port : ports) {
        if (QFileInfo(probe.devicePath(port)).canonicalFilePath() == device)
            return port;
    }
    return std::nullopt;
}

QString namesNoPort(const QString& name) {
    return QStringLiteral("%1 names no serial port on this machine").arg(name);
}
