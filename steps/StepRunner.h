#pragma once

#include "image/ImageUpload.h"
#include "steps/SendStep.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <optional>

class PortCom;

// Runs steps in order on a port that its owner opens and reads: a command
// line goes out with its CR, as typed, as soon as the port's queue has room;
// a picture as SEND IMAGE sends it; a wait for a line holds the next step
// until the owner hands it a device line that matches, for at most the
// timeout (a wait right after a picture takes lines from the picture's start
// on); a pause holds it for its time. The owner gathers the device's
// lines, as the console does, and hands each ended one to `lineEnded`; the
// next step starts in that same call, so that it follows the match at once.
class StepRunner final : public QObject {
    Q_OBJECT
public:
    // How far command lines run ahead of the line: a third of a second of it,
    // so that the line stays busy while an endless sequence takes no memory.
    static constexpr qint64 ahead = 4096;

    StepRunner(PortCom& port, std::chrono::milliseconds timeout, QObject* parent = nullptr);

    // Runs these after the steps given before, at once when none is left.
    void append(QList<SendStep> steps);
    // Runs nothing more, and sends nothing more of a picture under way.
    void stop();
    // A device line has ended, its bytes without the line end; whether the
    // wait under way took it.
    bool lineEnded(QByteArrayView line);
    // Steps given and not yet done.
    [[nodiscard]] qsizetype left() const { return qsizetype(m_steps.size()); }

signals:
    // Every step given so far is done.
    void idle();
    // A wait timed out, with the words for it; nothing more runs.
    void failed(const QString& message);
    // Steps are done and `left` are left, the first of them under way: told
    // once a turn of running, after the command lines of that turn went out.
    void progressed(qsizetype left);
    // Of a picture under way: pixel commands sent, out of all.
    void pictureProgress(int sent, int total);

private:
    enum class State { Ready, Waiting, Stopped };

    // Runs steps until one has to wait, or none is left, and tells so.
    void advance();
    void runSteps();
    void done();
    void expectTimeout();

    PortCom& m_port;
    std::chrono::milliseconds m_timeout;
    ImageUpload m_upload;
    std::deque<SendStep> m_steps; // the first is under way while Waiting
    State m_state = State::Ready;
    QTimer m_timer;     // a wait's timeout, or a pause
    QTimer m_queueLook; // while a command waits for room in the queue
    std::optional<QByteArray> m_lastLine;
    size_t m_takenAhead = 0; // waits after the picture under way that a line took already
};
