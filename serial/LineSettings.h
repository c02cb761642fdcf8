#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// Speed, parity, data bits and stop bits, as in the serial control's Settings
// text: "speed,parity,data,stop".
struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

[[nodiscard]] std::optional<LineSettings> parseLineSettings(const QString& text);
[[nodiscard]] QString settingsText(const LineSettings& line);

// The bytes a second that the line carries at most: each byte goes with a
// start bit, its parity bit if any, and its stop bits.
[[nodiscard]] constexpr double bytesPerSecond(const LineSettings& line) {
    const double parityBits = line.parity == QSerialPort::NoParity ? 0 : 1;
    const double stopBits = line.stopBits == QSerialPort::OneAndHalfStop ? 1.5
                            : line.stopBits == QSerialPort::TwoStop      ? 2
                                                                         : 1;
    return line.baudRate / (1 + int(line.dataBits) + parityBits + stopBits);
}
