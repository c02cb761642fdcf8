#pragma once

class PortCom;

// The fixed line settings every connection uses: 115200 8N1 with RTS/CTS,
// a receive event for every arrival and a send event when the output has gone.
void applyLinkSettings(PortCom& port);
