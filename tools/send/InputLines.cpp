/*
 * Splits a byte stream at CR or LF, keeping an unfinished line in m_pending between calls until
 * end() gives it out.
 */
#include "tools/send/InputLines.h"

#include <utility>

QList<QByteArray> InputLines::take(QByteArrayView bytes) {
    QList<QByteArray> lines;
    for (const char byte : bytes) {
        if (byte != '\r' && byte != '\n') {
            m_pending += byte;
            continue;
        }
        // The LF of a CR LF finds nothing pending, even when it starts the next call.
        if (!m_pending.isEmpty())
            lines.append(std::exchange(m_pending, {}));
    }
    return lines;
}

QList<QByteArray> InputLines::end() {
    if (m_pending.isEmpty())
        return {};
    return {std::exchange(m_pending, {})};
}
