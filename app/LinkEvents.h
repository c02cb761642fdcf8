#pragma once

#include <QString>

class ConsoleLog;
class ConsoleView;
class PortCom;
struct PortFailure;

// The link's events as marker lines: each goes to the log, and a loss that is
// waited for and the return to the console as well, as rows of their own.
class LinkEvents final {
public:
    LinkEvents(const PortCom& port, ConsoleLog& log, ConsoleView& console);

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
    ConsoleView& m_console;
};
