#pragma once

#include "serial/DetectCom.h"

#include <QStringList>

// Asks the probe whether port `port` exists, by its name "COM" and the number
// in decimal digits; gives the probe's result unchanged: greater than zero
// when the port exists.
[[nodiscard]] qint32 EnumComPorts(const DetectCom& probe, qint16 port);

// One detection run: ListCom is emptied, then gets the number of each port
// from 1 to 16 that exists, in ascending order ("3", "16").
void DetectComPorts(DetectCom& probe, QStringList& ListCom);
