/*
 * Cuts a stream of byte reads into DeviceLine records and passes them to a sink in batches. Each
 * read joins m_held; split() and release() choose the cuts, hand() queues a record and handOver()
 * calls the sink. The records are views into m_held and m_earlier, so those change only after the
 * sink returns, and a sink must copy what it keeps. No timer runs here: quiet is noticed only when
 * a call checks the clock.
 */
#include "terminal/LineGatherer.h"

#include "terminal/LineEnds.h"

#include <algorithm>
#include <utility>

LineGatherer::LineGatherer(Clock clock)
    : m_clock(std::move(clock)) {}

void LineGatherer::gather(QByteArrayView read, const Sink& sink) {
    if (read.isEmpty())
        return;
    // Must come before the append and the new m_lastRead, which would make the old bytes look
    // fresh and join them to this read.
    takeQuiet(sink);
    m_held.append(read);
    m_lastRead = m_clock();
    split(sink);
    if (m_held.size() >= fullSize)
        release(sink);
}

// Hands on every line that the held bytes end; what is left is the open line.
void LineGatherer::split(const Sink& sink) {
    QByteArrayView rest = m_held;
    if (m_endMayGrow) {
        // This CR may begin a CR LF that completes the last end, or end an empty line, so the flag
        // and the byte both stay.
        if (rest == QByteArrayView("\r"))
            return;
        m_endMayGrow = false;
        for (const QByteArrayView more : {QByteArrayView("\n"), QByteArrayView("\r\n")}) {
            if (rest.startsWith(more)) {
                m_handed.push_back(
                    DeviceLine{DeviceLine::Kind::MoreEnd, {}, rest.first(more.size()), 0, {}});
                rest = rest.sliced(more.size());
                break;
            }
        }
    }
    for (;;) {
        const LineBreak lineBreak = firstLineBreak(rest);
        if (lineBreak.kind != LineBreak::Kind::Found)
            break;
        hand(rest.first(lineBreak.at), rest.sliced(lineBreak.at, lineBreak.length));
        rest = rest.sliced(lineBreak.at + lineBreak.length);
    }
    handOver(sink);
    m_held.remove(0, m_held.size() - rest.size());
}

// The held bytes go on as a part of the open line. Held CRs at their end end
// it at the first: the meaning of a second waits for the byte after it.
void LineGatherer::release(const Sink& sink) {
    qsizetype content = m_held.size();
    while (content > 0 && m_held[content - 1] == CR)
        --content;
    if (content == m_held.size()) {
        hand(m_held, {});
        handOver(sink);
        m_before += m_held.size();
        // Once the total reaches fullSize the copy is dropped until the line ends; m_before still
        // counts, and endingLine() sees the mismatch.
        if (m_before < fullSize)
            m_earlier.append(m_held);
        else
            m_earlier.clear();
        m_held.clear();
        return;
    }
    // Held "ab\r\r" gives "ab" ended by the first CR and keeps the second; an LF read next then
    // makes "\r\n", a MoreEnd.
    hand(QByteArrayView(m_held).first(content), QByteArrayView(m_held).sliced(content, 1));
    handOver(sink);
    m_held.remove(0, content + 1);
    m_endMayGrow = true;
}

// The line's earlier bytes stay as they are until the hand-over, which shows them.
void LineGatherer::hand(QByteArrayView bytes, QByteArrayView end) {
    const QByteArrayView earlier = m_before > 0 ? QByteArrayView(m_earlier) : QByteArrayView();
    m_handed.push_back(DeviceLine{DeviceLine::Kind::Line, bytes, end, m_before, earlier});
    if (!end.isEmpty())
        m_before = 0;
}

// Before the bytes the handed lines look at change.
void LineGatherer::handOver(const Sink& sink) {
    if (m_handed.empty())
        return;
    sink(m_handed);
    m_handed.clear();
    if (m_before == 0)
        m_earlier.clear();
}

void LineGatherer::endOfStream(const Sink& sink) {
    // Each pass takes at least one byte. "a\r\r" leaves one CR, which holding() does not count, so
    // it goes on below as an empty line's end.
    while (holding())
        release(sink);
    if (!m_held.isEmpty()) {
        hand({}, m_held);
        handOver(sink);
    }
    m_held.clear();
    m_endMayGrow = false;
    m_before = 0;
    m_earlier.clear();
}

void LineGatherer::restartQuiet() { m_lastRead = m_clock(); }

bool LineGatherer::holding() const {
    return !m_held.isEmpty() && !(m_endMayGrow && m_held == QByteArrayView("\r"));
}

std::optional<QByteArray> LineGatherer::endingLine() const {
    if (!holding() || m_held.back() != CR || m_before != m_earlier.size())
        return std::nullopt;
    qsizetype content = m_held.size();
    while (content > 0 && m_held[content - 1] == CR)
        --content;
    return QByteArray(m_earlier).append(QByteArrayView(m_held).first(content));
}

bool LineGatherer::takeQuiet(const Sink& sink) {
    if (!holding() || !quiet())
        return false;
    release(sink);
    return true;
}

std::optional<std::chrono::milliseconds> LineGatherer::untilQuiet() const {
    if (!holding())
        return std::nullopt;
    // Rounding up keeps a wait of this length from ending before quiet() holds: 0.3 ms left gives
    // 1, overdue gives 0.
    const auto left = m_lastRead + quietTime - m_clock();
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(left),
                    std::chrono::milliseconds{0});
}

bool LineGatherer::quiet() const { return m_clock() - m_lastRead >= quietTime; }
