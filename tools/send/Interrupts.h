#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Ctrl+C (SIGINT) and SIGTERM, taken on the event loop instead of ending the
// program where it stands, so that it can stop the way it should.
class Interrupts final : public QObject {
    Q_OBJECT
public:
    explicit Interrupts(QObject* parent = nullptr);
    ~Interrupts() override;

signals:
    void received(int signal);

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
