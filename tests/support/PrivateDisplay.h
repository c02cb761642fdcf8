#pragma once

#include <QProcess>
#include <QString>

// An X server of this process's own, ended with it, made the display of this
// process and of every program it starts, whatever DISPLAY said: nothing a
// test or benchmark shows or types reaches the user's screen. The server takes
// a display number no other server holds, so that runs can go side by side,
// and it does not reset when its last client leaves: the accessibility bus's
// launcher leaves as soon as it has named the bus there, and a reset would
// drop a window connecting in that moment, and the bus's name with it.
class PrivateDisplay final {
public:
    // The server's messages go to FOLDER/Xvfb.err.
    explicit PrivateDisplay(const QString& folder);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N" once the server accepts clients; empty when it did not start.
    [[nodiscard]] QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};
