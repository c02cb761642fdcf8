#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// Speed, parity, data bits and stop bits, as in "115200,n,8,1".
struct LineSettings {
    qint32 baudRate = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

[[nodiscard]] std::optional<LineSettings> parseLineSettings(const QString& text);
