/*
 * Runs the scan before the first question, because the probe answers from its latest scan; the
 * whole list thus reflects one listing.
 */
#include "serial/PortDetection.h"

qint32 EnumComPorts(const DetectCom& probe, qint16 port) {
    const QByteArray name = "COM" + QByteArray::number(port);
    return probe.GetDefaultCommConfig(name);
}

void DetectComPorts(DetectCom& probe, QStringList& ListCom) {
    probe.scan();
    ListCom.clear();
    for (qint16 p = ComNumbers::firstPort; p <= ComNumbers::lastPort; ++p) {
        if (EnumComPorts(probe, p) > 0)
            ListCom.append(QString::number(p));
    }
}
