#pragma once

#include "terminal/LineGatherer.h"

#include <QByteArrayView>
#include <QObject>
#include <QTimer>

#include <functional>

// The line gatherer on the event loop: reads go in as the port gives them,
// and a part held for the rest of its line goes on by itself once the line
// has been quiet for LineGatherer::quietTime.
class TimedLineGatherer final : public QObject {
    Q_OBJECT
public:
    explicit TimedLineGatherer(LineGatherer::Sink sink, QObject* parent = nullptr);

    // A read that comes while a part is held, its timer not yet handled, came
    // late only because the program was busy: the line was not quiet, and the
    // read is its rest. The quiet time starts again after the read, since after
    // a long flood the read itself can take longer than the quiet time (up to
    // 200 ms for 4 KB in the soak).
    void gather(QByteArrayView read);
    // The stream ends: the line under way ends there.
    void endOfStream();
    [[nodiscard]] bool holding() const { return m_gatherer.holding(); }
    [[nodiscard]] std::optional<QByteArray> endingLine() const { return m_gatherer.endingLine(); }
    // While this says so, a quiet part stays held: the reading is held back,
    // and the rest of its line may be waiting unread in the port.
    void setHeldBack(std::function<bool()> heldBack) { m_heldBack = std::move(heldBack); }

private:
    void armTimer();
    void timer_Timeout();

    LineGatherer m_gatherer;
    LineGatherer::Sink m_sink;
    std::function<bool()> m_heldBack = [] { return false; };
    QTimer m_timer;
};
