#include "ConsoleTally.h"

#include "terminal/ConsoleView.h"

#include <QTextBlock>

namespace {
constexpr char16_t crPicture = 0x240d;
constexpr char16_t lfPicture = 0x240a;
constexpr qsizetype longestLine = 80;

bool isWholeLine(QStringView piece) {
    if (piece.isEmpty() || piece.size() > longestLine)
        return false;
    for (const QChar c : piece) {
        if (c.unicode() < u' ' || c.unicode() > u'~')
            return false;
    }
    return true;
}
} // namespace

ConsoleTally::ConsoleTally(ConsoleView& console)
    : m_console(console) {
    m_clock.start();
    connect(console.document(), &QTextDocument::contentsChange, this, &ConsoleTally::look);
}

double ConsoleTally::span() const {
    return m_firstNs < 0 ? 0.0 : double(m_latestNs - m_firstNs) / 1e9;
}

// The console appends below the last line, before the empty line the caret stands on,
// one line or several in one change; the lines new to this change are those after the
// one seen last. A change that appended nothing (the scrollback dropping its oldest
// lines) finds that one at once.
void ConsoleTally::look() {
    QList<QTextBlock> appended;
    for (QTextBlock block = m_console.document()->lastBlock().previous();
         block.isValid() && block.userData() && block.userData() != m_seen;
         block = block.previous())
        appended.prepend(block);
    if (appended.isEmpty())
        return;
    m_seen = appended.back().userData();
    const qint64 now = m_clock.nsecsElapsed();
    if (m_firstNs < 0)
        m_firstNs = now;
    m_latestNs = now;
    m_latestMs = now / 1'000'000;
    for (const QTextBlock& block : std::as_const(appended)) {
        ++m_chunks;
        count(block.text());
    }
}

// Each line the console shows must be whole flood lines joined by their CR LF: an
// empty line, or one that begins with the LF of a line end split between two reads,
// is a line changed on the way.
void ConsoleTally::count(QStringView shown) {
    m_bytes += shown.size() + 2;
    constexpr char16_t lineEnd[] = {crPicture, lfPicture};
    for (const QStringView piece : shown.tokenize(QStringView(lineEnd, 2))) {
        const bool first = m_lines++ == 0;
        if (!isWholeLine(piece) && !first)
            ++m_malformed;
    }
}
