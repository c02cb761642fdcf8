/*
 * Words each event of the link once and sends it to both the log and the console. The port's name
 * and path are asked for as the event is told, except for a loss, which takes them from the
 * PortFailure.
 */
#include "app/LinkEvents.h"

#include "serial/PortCom.h"
#include "serial/PortFailure.h"
#include "terminal/ConsoleLog.h"
#include "terminal/ConsoleModel.h"
#include "terminal/LocalTime.h"

#include <QDateTime>

LinkEvents::LinkEvents(const PortCom& port, ConsoleLog& log, ConsoleModel& console)
    : m_port(port)
    , m_log(log)
    , m_console(console) {}

QString LinkEvents::link() const {
    return QStringLiteral("%1 (%2)").arg(m_port.portName(), m_port.devicePath());
}

void LinkEvents::connected() { toBoth(link() + QStringLiteral(" connected")); }

void LinkEvents::disconnected() { toBoth(link() + QStringLiteral(" disconnected")); }

void LinkEvents::lost(const PortFailure& failure, bool waited) {
    const QString link =
        QStringLiteral("%1 (%2) was lost").arg(failure.portName, failure.devicePath);
    // A loss that is waited for reads "COM3 (/dev/ttyUSB0) was lost; waiting for it to come back".
    toBoth(waited ? link + QStringLiteral("; waiting for it to come back") : link);
}

void LinkEvents::back() { toBoth(link() + QStringLiteral(" is back; connected again")); }

void LinkEvents::toBoth(const QString& text) {
    // The log is given the bare text, while the console's row carries the current time in brackets
    // before it.
    m_log.marker(text);
    const QString time =
        QString::fromLatin1(LocalTime::timeOf(QDateTime::currentMSecsSinceEpoch()));
    m_console.appendMarker(QStringLiteral("[%1] %2").arg(time, text).toLatin1());
}
