/*
 * Converts between the settings text and LineSettings, with two tables that serve both directions:
 * the parser searches them by text, the writer by value. Parsing is all or nothing, so one bad
 * field gives no result and a caller never sees half a setting. Case and spaces around fields are
 * forgiven: " 9600, N,8,1 " reads as "9600,n,8,1".
 */
#include "serial/LineSettings.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

struct ParityLetter {
    QChar letter;
    QSerialPort::Parity parity;
};
// Letters are lower case because the parser lowers its text before the search.
constexpr ParityLetter parityLetters[] = {{u'n', QSerialPort::NoParity},
                                          {u'e', QSerialPort::EvenParity},
                                          {u'o', QSerialPort::OddParity},
                                          {u'm', QSerialPort::MarkParity},
                                          {u's', QSerialPort::SpaceParity}};

struct StopBitsText {
    QStringView text;
    QSerialPort::StopBits stopBits;
};
constexpr StopBitsText stopBitsTexts[] = {{u"1", QSerialPort::OneStop},
                                          {u"1.5", QSerialPort::OneAndHalfStop},
                                          {u"2", QSerialPort::TwoStop}};

std::optional<QSerialPort::Parity> parity(const QString& letter) {
    const auto* found = std::find_if(std::begin(parityLetters), std::end(parityLetters),
                                     [&](const ParityLetter& p) { return letter == p.letter; });
    if (found == std::end(parityLetters))
        return std::nullopt;
    return found->parity;
}

std::optional<QSerialPort::StopBits> stopBits(const QString& text) {
    // Compared as text, not as a number, so "1.5" needs no rounding and "2.0" matches nothing.
    const auto* found = std::find_if(std::begin(stopBitsTexts), std::end(stopBitsTexts),
                                     [&](const StopBitsText& s) { return text == s.text; });
    if (found == std::end(stopBitsTexts))
        return std::nullopt;
    return found->stopBits;
}

} // namespace

std::optional<LineSettings> parseLineSettings(const QString& text) {
    // Empty fields are kept by the split: "9600,,8,1" still counts four and fails later, at the
    // parity.
    const QStringList fields = text.trimmed().toLower().split(u',');
    if (fields.size() != 4)
        return std::nullopt;
    bool ok = false;
    const qint32 baud = fields[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return std::nullopt;
    const auto par = parity(fields[1].trimmed());
    const int bits = fields[2].trimmed().toInt(&ok);
    // ok now speaks for the data bits; the speed's result was tested before being overwritten. The
    // range 5 to 8 is exactly what the DataBits enum names, so the cast below yields a valid
    // value.
    if (!par || !ok || bits < 5 || bits > 8)
        return std::nullopt;
    const auto stop = stopBits(fields[3].trimmed());
    if (!stop)
        return std::nullopt;
    return LineSettings{baud, *par, QSerialPort::DataBits(bits), *stop};
}

QString settingsText(const LineSettings& line) {
    // Both values need a row in the tables, as the rows found are read directly below.
    const auto* par = std::find_if(std::begin(parityLetters), std::end(parityLetters),
                                   [&](const ParityLetter& p) { return p.parity == line.parity; });
    const auto* stop =
        std::find_if(std::begin(stopBitsTexts), std::end(stopBitsTexts),
                     [&](const StopBitsText& s) { return s.stopBits == line.stopBits; });
    return QStringLiteral("%1,%2,%3,%4")
        .arg(line.baudRate)
        .arg(par->letter)
        .arg(int(line.dataBits))
        .arg(stop->text);
}
