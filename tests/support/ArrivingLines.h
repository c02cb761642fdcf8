#pragma once

#include <QByteArrayView>
#include <QObject>

#include <functional>

class ConsoleView;

// Hands each line the console ends, as it shows it, to `onLine`, oldest first:
// also those its bound drops again later, which under a flood it does many
// times a second. A line is its received bytes without the line end. Lines that
// the console dropped before showing them are counted as missed.
class ArrivingLines final : public QObject {
public:
    ArrivingLines(const ConsoleView& console, std::function<void(QByteArrayView)> onLine);

    [[nodiscard]] qint64 missed() const { return m_missed; }

private:
    void look();

    const ConsoleView& m_console;
    std::function<void(QByteArrayView)> m_onLine;
    qint64 m_next = 0; // the number of the first line not handed on yet
    qint64 m_missed = 0;
};
