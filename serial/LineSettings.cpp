#include "serial/LineSettings.h"

#include <QStringList>

namespace {

std::optional<QSerialPort::Parity> parity(const QString& letter) {
    if (letter == u"n")
        return QSerialPort::NoParity;
    if (letter == u"e")
        return QSerialPort::EvenParity;
    if (letter == u"o")
        return QSerialPort::OddParity;
    if (letter == u"m")
        return QSerialPort::MarkParity;
    if (letter == u"s")
        return QSerialPort::SpaceParity;
    return std::nullopt;
}

std::optional<QSerialPort::StopBits> stopBits(const QString& text) {
    if (text == u"1")
        return QSerialPort::OneStop;
    if (text == u"1.5")
        return QSerialPort::OneAndHalfStop;
    if (text == u"2")
        return QSerialPort::TwoStop;
    return std::nullopt;
}

} // namespace

std::optional<LineSettings> parseLineSettings(const QString& text) {
    const QStringList fields = text.trimmed().toLower().split(u',');
    if (fields.size() != 4)
        return std::nullopt;
    bool ok = false;
    const qint32 baud = fields[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return std::nullopt;
    const auto par = parity(fields[1].trimmed());
    const int bits = fields[2].trimmed().toInt(&ok);
    if (!par || !ok || bits < 5 || bits > 8)
        return std::nullopt;
    const auto stop = stopBits(fields[3].trimmed());
    if (!stop)
        return std::nullopt;
    return LineSettings{baud, *par, QSerialPort::DataBits(bits), *stop};
}
