#pragma once

#include "serial/ReconnectWait.h"

#include <QAction>
#include <QObject>
#include <QTimer>

#include <chrono>

class DetectCom;
class QMenu;

// "Reconnect Automatically" in the Port menu, remembered across runs. While it
// is on, a lost device is waited for: the ports are scanned every
// detectionPeriod, and `due` asks the window to connect once the same device is
// back under its number.
class AutoReconnect final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds detectionPeriod{100};

    AutoReconnect(DetectCom& detectCom, QMenu& portMenu);

    // The device of `port` went while connected; true when it is waited for,
    // so that no message is due.
    [[nodiscard]] bool deviceLost(qint16 port);
    // How the connection that `due` asked for went; true when it is made.
    bool reconnected(bool opened);
    // The user chose something about the link: no more waiting.
    void stop();
    // On, as the entry turns it on, without changing what is remembered.
    void turnOnForThisRun();
    [[nodiscard]] bool waiting() const { return m_wait.waitingFor().has_value(); }

signals:
    void due();

private:
    void entry_toggled(bool on);
    void timer_Timeout();

    DetectCom& m_detectCom;
    ReconnectWait m_wait;
    QAction m_entry;
    QTimer m_timer;
};
