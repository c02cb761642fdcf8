/*
 * Copies each value of deviceLink to the port, with the line passed as "115200,n,8,1".
 */
#include "serial/Link.h"

void applyLinkSettings(PortCom& port) {
    port.setHandshaking(deviceLink.handshaking);
    port.setRThreshold(deviceLink.rThreshold);
    port.setRTSEnable(deviceLink.rtsEnable);
    port.setSettings(settingsText(deviceLink.line));
    port.setSThreshold(deviceLink.sThreshold);
}
