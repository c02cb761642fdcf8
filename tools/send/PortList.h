#pragma once

#include <QString>

class DetectCom;

// What --list prints: a line for each port of the latest scan, as the Port
// menu numbers and describes it, "COM3 /dev/ttyUSB0: FT232R USB UART, FTDI",
// with the words for a port in use behind one that another program holds.
[[nodiscard]] QString portList(const DetectCom& probe);
