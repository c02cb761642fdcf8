#pragma once

#include <QString>

class ConsoleLog;
class ConsoleModel;
class PortCom;
struct PortFailure;

// The link's events as marker lines, the one place their words are written:
// each goes to the log and to the console, as a row of its own there, so that
// a connection's history reads the same in both.
class LinkEvents final {
public:
    LinkEvents(const PortCom& port, ConsoleLog& log, ConsoleModel& console);

    void connected();
    void disconnected();
    void lost(const PortFailure& failure, bool waited);
    void back();

private:
    // The port and its device: "COM3 (/dev/ttyUSB0)".
    [[nodiscard]] QString link() const;
    void toBoth(const QString& text);

    const PortCom& m_port;
    ConsoleLog& m_log;
    ConsoleModel& m_console;
};
