#include "serial/DetectCom.h"

#include "serial/VirtualPortLink.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {

// "COM" and the number in decimal digits, with no sign, space or leading zero.
std::optional<qint16> portNumber(QByteArrayView portName) {
    constexpr QByteArrayView prefix("COM");
    if (!portName.startsWith(prefix))
        return std::nullopt;
    const QByteArrayView digits = portName.sliced(prefix.size());
    if (digits.isEmpty() || digits.front() == '0'
        || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    // Digits that overflow an int clear ok, so "COM99999999999" is refused here; the range test
    // then makes the narrowing to qint16 lossless.
    const int number = digits.toInt(&ok);
    if (!ok || number < ComNumbers::firstPort || number > ComNumbers::lastPort)
        return std::nullopt;
    return qint16(number);
}

} // namespace

DetectCom::DetectCom(std::unique_ptr<DeviceLister> lister)
    : m_lister(std::move(lister)) {}

void DetectCom::scan() {
    for (const qint16 port : m_numbers.update(m_lister->list()))
        m_descriptions[size_t(port - ComNumbers::firstPort)] =
            m_lister->describe(*m_numbers.device(port));
}

qint32 DetectCom::GetDefaultCommConfig(QByteArrayView portName) const {
    const auto port = portNumber(portName);
    return port && m_numbers.isPresent(*port) ? 1 : 0;
}

// A virtual port's link is asked again here, at the open: its pty may have
// gone to someone else since the scan. One that leads nowhere now is opened,
// and the open says that the device was not found.
QString DetectCom::devicePath(qint16 port) const {
    const auto device = m_numbers.device(port);
    if (!device
        || (device->virtualPort
            && virtualPortLink(QFile::encodeName(device->path)) == VirtualPortLink::Stale))
        return {};
    return device->path;
}

QString DetectCom::identity(qint16 port) const {
    const auto device = m_numbers.device(port);
    return device ? device->identity() : QString();
}

QString DetectCom::description(qint16 port) const {
    const auto device = m_numbers.device(port);
    if (!device)
        return {};
    if (!m_numbers.isPresent(port))
        return QStringLiteral("%1: not present").arg(device->path);
    // A present port has a device and so a number from 1 to 15, which keeps the index within 0 to
    // 14.
    const QString& said = m_descriptions[size_t(port - ComNumbers::firstPort)];
    return said.isEmpty() ? device->path : QStringLiteral("%1: %2").arg(device->path, said);
}
