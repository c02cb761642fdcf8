#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>

// Holds each reply back for a fixed time after its command, keeping their order.
// With no delay a reply is due at once.
class ReplyDelay final : public QObject {
    Q_OBJECT
public:
    explicit ReplyDelay(std::chrono::milliseconds delay, QObject* parent = nullptr);

    void post(QByteArray reply);

signals:
    void due(const QByteArray& reply);

private:
    void releaseDue();
    void schedule();

    struct Pending {
        QDeadlineTimer deadline;
        QByteArray reply;
    };

    std::chrono::milliseconds m_delay;
    std::deque<Pending> m_pending;
    QTimer m_timer;
};
