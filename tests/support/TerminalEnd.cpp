/*
 * Opens the port without blocking and collects input through a notifier whose handler drains the
 * descriptor into one buffer. When opening fails, no notifier is made and isOpen() stays false.
 */
#include "TerminalEnd.h"

#include <QFile>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TerminalEnd::TerminalEnd(const QString& path)
    : m_fd(
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { read(); });
}

TerminalEnd::~TerminalEnd() {
    // The notifier goes first, while its descriptor is still open.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void TerminalEnd::write(QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(m_fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EAGAIN)
            QTest::qWait(1);
        else if (n < 0 && errno != EINTR)
            QFAIL("cannot write to the port");
    }
}

void TerminalEnd::read() {
    char buffer[4096];
    for (;;) {
        const auto n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        m_received.append(buffer, n);
    }
}
