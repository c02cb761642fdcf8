#pragma once

#include "serial/PortCom.h"

#include <QByteArrayView>

// The only way bytes go to the port: writes each byte of Data as its own
// Output write, in order. Adds nothing (callers bring the CR) and checks nothing.
void SendData(PortCom& port, QByteArrayView Data);
