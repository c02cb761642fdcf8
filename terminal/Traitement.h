#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What follows each line appended to the console's text: the line end of a text box.
inline constexpr QByteArrayView consoleLineEnd{"\r\n"};

// What one received chunk does to the console.
struct ConsoleUpdate {
    enum class Kind : quint8 { Nothing, Clear, Append };

    Kind kind = Kind::Nothing;
    QByteArray line; // the line to append, without line break; empty unless Append

    friend bool operator==(const ConsoleUpdate&, const ConsoleUpdate&) = default;
};

// The line a received chunk carries: all of it but its terminator, the last
// byte, whatever it is. An empty chunk and a lone NUL carry none.
[[nodiscard]] std::optional<QByteArrayView> receivedLine(QByteArrayView chunk);

// Takes one received chunk as one line. An empty chunk and a lone NUL carry
// nothing and stay as they are. Otherwise the last byte is the terminator,
// whatever it is, and is removed from Tampon in place; what is left is the
// screen-clear line when it matches exactly, and a line to show otherwise.
[[nodiscard]] ConsoleUpdate Traitement(QByteArray& Tampon);
