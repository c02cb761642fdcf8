#include "tools/send/DeviceLines.h"

#include "serial/PortCom.h"
#include "terminal/ConsoleLines.h"
#include "terminal/Protocol.h"
#include "terminal/Traitement.h"

#include <utility>

DeviceLines::DeviceLines(PortCom& port, QObject* parent)
    : QObject(parent)
    , m_port(port) {
    m_quietTimer.setTimerType(Qt::PreciseTimer);
    m_quietTimer.setSingleShot(true);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        if (auto piece = m_gatherer.takeQuiet())
            put(std::move(*piece));
        armQuietTimer();
    });
    connect(&m_port, &PortCom::OnComm, this, &DeviceLines::onComm);
}

// As the console takes a read: a read while a piece is held is its rest.
void DeviceLines::onComm() {
    if (m_port.CommEvent() != PortCom::Receive)
        return;
    const QByteArray read = m_port.Input();
    if (m_gatherer.holding())
        m_gatherer.restartQuiet();
    for (ReceivedChunk& chunk : m_gatherer.gather(read))
        put(std::move(chunk));
    armQuietTimer();
    emit arrived();
}

void DeviceLines::armQuietTimer() {
    if (!m_gatherer.holding())
        m_quietTimer.stop();
    else if (!m_quietTimer.isActive())
        m_quietTimer.start(*m_gatherer.untilQuiet());
}

void DeviceLines::put(ReceivedChunk chunk) {
    if (const QByteArray bytes = deviceOutput(std::move(chunk)); !bytes.isEmpty())
        emit output(bytes);
}

namespace {

// The lines of `text` as the console cuts them (CR LF, CR CR LF, a lone CR or
// LF each end one), each ended by LF. `text` ends with a line end.
QByteArray consoleLines(QByteArrayView text) {
    QByteArray lines;
    for (LineBreak found = firstLineBreak(text); found.kind == LineBreak::Kind::Found;
         found = firstLineBreak(text)) {
        lines += text.first(found.at);
        lines += '\n';
        text = text.sliced(found.at + found.length);
    }
    return lines;
}

} // namespace

QByteArray deviceOutput(ReceivedChunk chunk) {
    if (chunk.cutForLength)
        return chunk.bytes;
    QByteArray& Tampon = chunk.bytes;
    const ConsoleUpdate update = Traitement(Tampon);
    switch (update.kind) {
    case ConsoleUpdate::Kind::Nothing:
        return {};
    case ConsoleUpdate::Kind::Clear:
        return screenClear.toByteArray() + '\n';
    case ConsoleUpdate::Kind::Append:
        return consoleLines(update.line + consoleLineEnd.toByteArray());
    }
    return {};
}
