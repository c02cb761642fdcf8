#include "serial/Link.h"

#include "serial/PortCom.h"

void applyLinkSettings(PortCom& port) {
    port.setHandshaking(PortCom::RtsCts);
    port.setRThreshold(1);
    port.setRTSEnable(true);
    port.setSettings(QStringLiteral("115200,n,8,1"));
    port.setSThreshold(1);
}
