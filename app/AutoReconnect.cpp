/*
 * Joins a checkable menu entry, a repeating timer and the state kept in ReconnectWait. A loss that
 * the state agrees to wait for starts the timer; each tick scans the ports and hands the result to
 * the state, which decides when `due` goes out. The timer runs on after `due`, until reconnected()
 * is told of success or the wait is ended.
 */
#include "app/AutoReconnect.h"

#include "app/UserSettings.h"
#include "serial/DetectCom.h"
#include "serial/PortDetection.h"

#include <QMenu>
#include <QSignalBlocker>

namespace {
const QString settingKey = QStringLiteral("port/reconnectAutomatically");
}

AutoReconnect::AutoReconnect(DetectCom& detectCom, QMenu& portMenu)
    : m_detectCom(detectCom)
    , m_entry(QStringLiteral("Reconnect Automatically"), &portMenu) {
    m_entry.setObjectName(QStringLiteral("ReconnectAutomatically"));
    m_entry.setCheckable(true);
    // The toggled signal is connected further down, so restoring the setting does not write it
    // back; the wait is told by hand instead.
    m_entry.setChecked(userSettings().value(settingKey, false).toBool());
    m_wait.setEnabled(m_entry.isChecked());
    portMenu.addSeparator();
    portMenu.addAction(&m_entry);
    m_timer.setInterval(detectionPeriod);
    connect(&m_entry, &QAction::toggled, this, &AutoReconnect::entry_toggled);
    connect(&m_timer, &QTimer::timeout, this, &AutoReconnect::timer_Timeout);
}

bool AutoReconnect::deviceLost(qint16 port) {
    if (m_wait.lost(port, m_detectCom.identity(port)) != ReconnectWait::Step::Wait)
        return false;
    m_timer.start();
    return true;
}

bool AutoReconnect::reconnected(bool opened) {
    const bool back = m_wait.reconnected(opened) == ReconnectWait::Step::Reconnected;
    if (back)
        m_timer.stop();
    return back;
}

void AutoReconnect::stop() {
    m_wait.stop();
    m_timer.stop();
}

void AutoReconnect::turnOnForThisRun() {
    // With signals blocked, entry_toggled() does not run and nothing is stored, so the wait is
    // enabled directly.
    const QSignalBlocker unremembered(m_entry);
    m_entry.setChecked(true);
    m_wait.setEnabled(true);
}

void AutoReconnect::entry_toggled(bool on) {
    userSettings().setValue(settingKey, on);
    m_wait.setEnabled(on);
    if (!on)
        m_timer.stop();
}

// The device is opened in the same turn as the scan that finds it back.
void AutoReconnect::timer_Timeout() {
    const auto port = m_wait.waitingFor();
    if (!port)
        return;
    // Scans first, so that presence and identity are both asked for after it.
    m_detectCom.scan();
    const bool present = EnumComPorts(m_detectCom, *port) > 0;
    if (m_wait.detected(present, m_detectCom.identity(*port)) == ReconnectWait::Step::Reconnect)
        emit due();
}
