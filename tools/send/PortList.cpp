/*
 * Builds the port listing from the probe, one line for each present port, and adds the reason in
 * brackets when another program holds the device.
 */
#include "tools/send/PortList.h"

#include "serial/DetectCom.h"
#include "serial/PortFailure.h"
#include "serial/PortLock.h"
#include "serial/PortNaming.h"

QString portList(const DetectCom& probe) {
    QString text;
    for (const qint16 port : presentPorts(probe)) {
        text += QStringLiteral("COM%1 %2").arg(port).arg(probe.description(port));
        if (const QString path = probe.devicePath(port); isLockedByAnotherProgram(path))
            text += QStringLiteral(" (%1)").arg(portHeldReason(path));
        text += u'\n';
    }
    return text;
}
