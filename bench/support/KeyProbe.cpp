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
    , m_period(period) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KeyProbe::typeDue);
}

void KeyProbe::start() {
    m_nextDue = Clock::now() + m_period;
    m_timer.start(m_period);
}

void KeyProbe::stop() { m_timer.stop(); }

// A key that fell due while the loop was busy was pressed then: its time runs from then.
void KeyProbe::typeDue() {
    const auto now = Clock::now();
    for (; m_nextDue <= now; m_nextDue += m_period) {
        post(m_entry, Qt::Key_K, QStringLiteral("k"));
        post(m_entry, Qt::Key_Return, QStringLiteral("\r"));
        m_typed.push_back(m_nextDue);
    }
    m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(m_nextDue - now));
}
