/*
 * Changes the console's lines and tells the watchers. Each change of the text runs as a lambda
 * inside change(), which compares the first and last line numbers before and after it, forgets the
 * markers of lines gone, and then calls the watchers in the order they were added. The lambda's
 * result says whether the text was cleared.
 */
#include "terminal/ConsoleModel.h"

#include "terminal/Traitement.h"

#include <algorithm>

namespace {
// What Ctrl+Enter types: a line break, as a text box ends its lines.
constexpr QByteArrayView typedLineBreak{"\r\n"};
} // namespace

void ConsoleModel::watch(Watcher& watcher) { m_watchers.push_back(&watcher); }

void ConsoleModel::stopWatching(Watcher& watcher) { std::erase(m_watchers, &watcher); }

// The lines change, and the watchers hear what the change did, once.
template <typename ChangeLines> void ConsoleModel::change(ChangeLines&& changeLines) {
    const qint64 first = m_lines.first();
    const qint64 last = m_lines.last();
    const bool cleared = changeLines();
    m_markers.dropBefore(m_lines.first());
    // With first going from 0 to 2 and last from 9 to 14, this tells of 5 lines added and 2
    // dropped.
    const Change change{m_lines.last() - last, m_lines.first() - first, cleared};
    for (Watcher* watcher : m_watchers)
        watcher->consoleChanged(change);
}

void ConsoleModel::receive(std::span<const DeviceLine> lines, qint64 arrival) {
    change([&] { return Traitement(m_lines, lines, arrival); });
}

void ConsoleModel::endReceived() {
    change([&] {
        m_lines.endReceived();
        return false;
    });
}

void ConsoleModel::type(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    change([&] {
        m_lines.type(bytes);
        return false;
    });
}

void ConsoleModel::typeLineBreak() { type(typedLineBreak); }

void ConsoleModel::eraseLast() {
    change([&] {
        m_lines.eraseLast();
        return false;
    });
}

void ConsoleModel::appendMarker(QByteArrayView text) {
    change([&] {
        m_lines.mark(text);
        // The marker is the line just before the open one.
        m_markers.add(m_lines.last() - 1);
        return false;
    });
}
