#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class ConsoleView;

// Hands each line the console ends, as it shows it, to `onLine`, oldest first:
// also those its bound drops again later, which under a flood it does many
// times a second. A line is its number and its received bytes without the line
// end. Lines that the console dropped before showing them are counted as missed.
class ArrivingLines final : public QObject {
public:
    // With `linesPerTurn`, at most that many lines are handed on in one turn of the
    // event loop, the rest in the turns that follow, so that looking at a flood's
    // lines does not hold the loop up; 0 hands on all at each refresh.
    ArrivingLines(const ConsoleView& console, std::function<void(qint64, QByteArrayView)> onLine,
                  qint64 linesPerTurn = 0);

    [[nodiscard]] qint64 missed() const { return m_missed; }
    // The thread's CPU time spent handing lines on: what the looking cost the
    // window's thread, for a figure of the window's own work to leave out.
    [[nodiscard]] std::chrono::nanoseconds lookingTime() const { return m_lookingTime; }

private:
    void look();

    const ConsoleView& m_console;
    std::function<void(qint64, QByteArrayView)> m_onLine;
    qint64 m_next = 0; // the number of the first line not handed on yet
    qint64 m_missed = 0;
    qint64 m_linesPerTurn = 0;
    QTimer m_more;
    std::chrono::nanoseconds m_lookingTime{};
};
