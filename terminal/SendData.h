#pragma once

#include "serial/PortCom.h"

#include <QByteArrayView>

// Writes Data to the port one byte at a time, each byte its own write.
void SendData(PortCom& port, QByteArrayView Data);
