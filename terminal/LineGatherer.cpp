#include "terminal/LineGatherer.h"

#include "terminal/LineEnds.h"

#include <algorithm>
#include <utility>

namespace {
constexpr char CR = '\r';
} // namespace

LineGatherer::LineGatherer(Clock clock)
    : m_clock(std::move(clock)) {}

QList<DeviceLine> LineGatherer::gather(QByteArrayView read) {
    QList<DeviceLine> lines;
    if (read.isEmpty())
        return lines;
    if (auto part = takeQuiet())
        lines.append(std::move(*part));
    m_held.append(read);
    m_lastRead = m_clock();
    split(lines);
    if (m_held.size() >= fullSize)
        lines.append(release());
    return lines;
}

// Hands on every line that the held bytes end; what is left is the open line.
void LineGatherer::split(QList<DeviceLine>& lines) {
    QByteArrayView rest = m_held;
    if (m_endMayGrow) {
        if (rest == QByteArrayView("\r"))
            return;
        m_endMayGrow = false;
        for (const QByteArrayView more : {QByteArrayView("\n"), QByteArrayView("\r\n")}) {
            if (rest.startsWith(more)) {
                lines.append({DeviceLine::Kind::MoreEnd, {}, more.toByteArray(), 0, {}});
                rest = rest.sliced(more.size());
                break;
            }
        }
    }
    qsizetype done = 0;
    for (;;) {
        const LineBreak lineBreak = firstLineBreak(rest.sliced(done));
        if (lineBreak.kind != LineBreak::Kind::Found)
            break;
        lines.append(lineOf(rest.sliced(done, lineBreak.at),
                            rest.sliced(done + lineBreak.at, lineBreak.length)));
        done += lineBreak.at + lineBreak.length;
    }
    m_held = rest.sliced(done).toByteArray();
}

// The held bytes go on as a part of the open line. Held CRs at their end end
// it at the first: the meaning of a second waits for the byte after it.
DeviceLine LineGatherer::release() {
    qsizetype content = m_held.size();
    while (content > 0 && m_held[content - 1] == CR)
        --content;
    if (content == m_held.size()) {
        DeviceLine part = lineOf(m_held, {});
        m_before += m_held.size();
        if (m_before < fullSize)
            m_earlier.append(m_held);
        else
            m_earlier.clear();
        m_held.clear();
        return part;
    }
    DeviceLine line = lineOf(QByteArrayView(m_held).first(content), "\r");
    m_held.remove(0, content + 1);
    m_endMayGrow = true;
    return line;
}

DeviceLine LineGatherer::lineOf(QByteArrayView bytes, QByteArrayView end) {
    DeviceLine line{DeviceLine::Kind::Line, bytes.toByteArray(), end.toByteArray(), m_before,
                    m_earlier};
    if (!end.isEmpty()) {
        m_before = 0;
        m_earlier.clear();
    }
    return line;
}

QList<DeviceLine> LineGatherer::endOfStream() {
    QList<DeviceLine> lines;
    while (holding())
        lines.append(release());
    if (!m_held.isEmpty())
        lines.append(lineOf({}, m_held));
    m_held.clear();
    m_endMayGrow = false;
    m_before = 0;
    m_earlier.clear();
    return lines;
}

void LineGatherer::restartQuiet() { m_lastRead = m_clock(); }

bool LineGatherer::holding() const {
    return !m_held.isEmpty() && !(m_endMayGrow && m_held == QByteArrayView("\r"));
}

std::optional<DeviceLine> LineGatherer::takeQuiet() {
    if (!holding() || !quiet())
        return std::nullopt;
    return release();
}

std::optional<std::chrono::milliseconds> LineGatherer::untilQuiet() const {
    if (!holding())
        return std::nullopt;
    const auto left = m_lastRead + quietTime - m_clock();
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(left),
                    std::chrono::milliseconds{0});
}

bool LineGatherer::quiet() const { return m_clock() - m_lastRead >= quietTime; }
