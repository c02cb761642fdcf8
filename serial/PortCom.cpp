#include "serial/PortCom.h"

#include "serial/LineSettings.h"
#include "serial/PortLock.h"
#include "serial/PortLockFile.h"

#include <algorithm>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

PortCom::PortCom(const PortDirectory& directory, QObject* parent)
    : QObject(parent)
    , m_directory(directory) {
    // A reader that holds back leaves the rest in the driver, whose handshake
    // then stops the device, instead of in a buffer here that grows without end.
    m_port.setReadBufferSize(readBufferSize);
    connect(&m_port, &QSerialPort::readyRead, this, &PortCom::onReadyRead);
    connect(&m_port, &QSerialPort::bytesWritten, this, &PortCom::onBytesWritten);
    connect(&m_port, &QSerialPort::errorOccurred, this, &PortCom::onError);
}

// Closed as the window closes it, so that a port that goes with its owner drops its queue too.
PortCom::~PortCom() { setPortOpen(false); }

void PortCom::setHandshaking(qint32 mode) {
    switch (mode) {
    case NoHandshake:
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        break;
    case XOnXOff:
        m_port.setFlowControl(QSerialPort::SoftwareControl);
        break;
    case RtsCts:
        m_port.setFlowControl(QSerialPort::HardwareControl);
        break;
    default:
        break;
    }
}

void PortCom::setRThreshold(qint16 count) { m_rThreshold = count; }

void PortCom::setRTSEnable(bool enable) { m_rtsEnable = enable; }

bool PortCom::setSettings(const QString& settings) {
    const auto parsed = parseLineSettings(settings);
    if (!parsed)
        return false;
    m_port.setBaudRate(parsed->baudRate);
    m_port.setParity(parsed->parity);
    m_port.setDataBits(parsed->dataBits);
    m_port.setStopBits(parsed->stopBits);
    return true;
}

void PortCom::setSThreshold(qint16 count) { m_sThreshold = count; }

QString PortCom::portName() const { return QStringLiteral("COM%1").arg(m_commPort); }

Result<void, PortFailure> PortCom::setPortOpen(bool open) {
    if (!open) {
        // The driver would otherwise go on sending its queue after the close, and a
        // real port's close waits for it to drain. A device already gone fails the
        // flush: that is no news, the port closes all the same.
        if (m_port.isOpen()) {
            const QSignalBlocker quiet(m_port);
            m_port.clear(QSerialPort::Output);
            m_port.clearError();
        }
        m_port.close();
        m_received.clear();
        return {};
    }
    if (m_port.isOpen())
        return {};
    const QString path = m_directory.devicePath(m_commPort);
    if (path.isEmpty())
        return Failed{
            PortFailure{portName(), {}, QStringLiteral("no such port was found on this machine")}};
    m_devicePath = path;
    if (isLockedByAnotherProgram(path))
        return Failed{PortFailure{portName(), path, portHeldReason(path)}};
    m_port.setPortName(path);
    bool opened = m_port.open(QIODevice::ReadWrite);
    // A lock file of an ended program in a form the library does not read as one.
    if (!opened && m_port.error() == QSerialPort::PermissionError
        && PortLockFile::removeIfProgramEnded(path)) {
        m_port.clearError();
        opened = m_port.open(QIODevice::ReadWrite);
    }
    if (!opened) {
        const bool lockRefused = m_port.error() == QSerialPort::PermissionError;
        const QString reason = openFailureReason(path, lockRefused, m_port.errorString());
        m_port.clearError();
        return Failed{PortFailure{portName(), path, reason}};
    }
    // Another program may have taken the lock since it was asked about.
    if (!lockOpenPort(int(m_port.handle()))) {
        m_port.close();
        return Failed{PortFailure{portName(), path, portHeldReason(path)}};
    }
    // With hardware flow control the driver owns RTS and raises it while open.
    if (m_rtsEnable && m_port.flowControl() != QSerialPort::HardwareControl)
        m_port.setRequestToSend(true);
    // Bytes the driver held from before this opening are not the device's answer to us.
    m_port.clear(QSerialPort::Input);
    m_given = 0;
    return {};
}

void PortCom::setOutput(QByteArrayView bytes) {
    if (!m_port.isOpen())
        return;
    const qint64 taken = m_port.write(bytes.data(), bytes.size());
    m_given += std::max<qint64>(taken, 0);
    if (taken == bytes.size())
        return;
    // A byte the port did not take would never reach the device: the link is
    // lost. The window hears of it once the caller, still sending, has returned.
    const PortFailure failure{portName(), m_devicePath,
                              unsentReason(taken, bytes.size(), m_port.errorString())};
    setPortOpen(false);
    QMetaObject::invokeMethod(
        this, [this, failure] { emit deviceLost(failure); }, Qt::QueuedConnection);
}

// Only into a driver that takes bytes now: the serial library counts a write
// that a full driver refuses as a failed port, and the write notifier hands
// the queue over once it has room.
void PortCom::sendNow() {
    if (!m_port.isOpen())
        return;
    pollfd room{int(m_port.handle()), POLLOUT, 0};
    if (::poll(&room, 1, 0) == 1 && (room.revents & POLLOUT) != 0)
        m_port.flush();
}

qint64 PortCom::OutBufferCount() const {
    if (!m_port.isOpen())
        return 0;
    int queued = 0;
    if (::ioctl(int(m_port.handle()), TIOCOUTQ, &queued) != 0)
        queued = 0;
    return m_port.bytesToWrite() + queued;
}

double PortCom::lineBytesPerSecond() const {
    return bytesPerSecond(
        {m_port.baudRate(), m_port.parity(), m_port.dataBits(), m_port.stopBits()});
}

QByteArray PortCom::Input() {
    if (!m_port.isOpen())
        return {};
    m_received.append(m_port.readAll());
    return std::exchange(m_received, {});
}

void PortCom::raise(Event event) {
    m_commEvent = event;
    emit OnComm();
    m_commEvent = NoEvent;
}

// The port reads at most what the driver holds, a pty's 4 KB, a turn of the event
// loop, and each turn costs a wait on the device besides the read. Under a flood
// more follows at once: it is read here, in the same turn, up to readChunk, and
// handed on a read at a time, so that the driver refills while the last read is
// handled. A failure is left for the port's own next read, which reports it.
// What a reader that holds back has not taken stays bounded: past
// readBufferSize nothing more is moved here, the port's own buffer fills, and
// then the driver's, whose handshake stops the device.
void PortCom::onReadyRead() {
    if (m_rThreshold <= 0 || m_received.size() >= readBufferSize)
        return;
    m_received.append(m_port.readAll());
    qsizetype thisTurn = m_received.size();
    for (;;) {
        if (m_received.size() >= m_rThreshold)
            raise(Receive);
        if (thisTurn >= readChunk || !m_port.isOpen() || m_received.size() >= readBufferSize)
            return;
        const qsizetype had = m_received.size();
        const qsizetype room = readChunk - thisTurn;
        m_received.resize(had + room);
        const auto n = ::read(int(m_port.handle()), m_received.data() + had, size_t(room));
        m_received.resize(had + std::max<qsizetype>(n, 0));
        if (n <= 0)
            return;
        thisTurn += n;
    }
}

void PortCom::onBytesWritten() {
    if (m_sThreshold > 0 && m_port.bytesToWrite() < m_sThreshold)
        raise(Send);
}

void PortCom::onError(QSerialPort::SerialPortError error) {
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
                      || error == QSerialPort::WriteError;
    if (!lost || !m_port.isOpen())
        return;
    // An unplugged device keeps raising errors while the port stays open: close at once,
    // and tell the window once.
    const PortFailure failure{portName(), m_devicePath, lostReason(int(m_port.handle()), error)};
    m_port.close();
    m_port.clearError();
    emit deviceLost(failure);
}
