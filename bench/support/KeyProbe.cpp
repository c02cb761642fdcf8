#include "KeyProbe.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
void post(QWidget& entry, int key, const QString& text) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(&entry, new QKeyEvent(type, key, Qt::NoModifier, text));
}
} // namespace

KeyProbe::KeyProbe(QWidget& entry, std::chrono::milliseconds period)
    : m_entry(entry)
    , m_ticker(period, [this](Clock::time_point due) { type(due); }) {}

void KeyProbe::start() { m_ticker.start(); }

void KeyProbe::stop() { m_ticker.stop(); }

std::vector<KeyProbe::Clock::time_point> KeyProbe::typed() const {
    const std::lock_guard lock(m_mutex);
    return m_typed;
}

// On the ticker's thread: posting is safe from any thread, and the keys are
// taken on the window's, in order.
void KeyProbe::type(Clock::time_point due) {
    {
        const std::lock_guard lock(m_mutex);
        m_typed.push_back(due);
    }
    post(m_entry, Qt::Key_K, QStringLiteral("k"));
    post(m_entry, Qt::Key_Return, QStringLiteral("\r"));
}
