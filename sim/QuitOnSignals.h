#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Ends the event loop normally on SIGINT, SIGTERM and SIGHUP, so that every
// destructor runs and the port's link is removed. One per program.
class QuitOnSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
