#include "ArrivingLines.h"

#include "terminal/ConsoleView.h"

#include <QTextBlock>

ArrivingLines::ArrivingLines(const ConsoleView& console, std::function<void(const QString&)> onLine)
    : m_console(console)
    , m_onLine(std::move(onLine)) {
    connect(console.document(), &QTextDocument::contentsChange, this, &ArrivingLines::look);
}

// The console appends below the last line, before the empty line the caret stands on,
// one line or several in one change; the lines new to this change are those after the
// one seen last. A change that appended nothing (the scrollback dropping its oldest
// lines) finds that one at once.
void ArrivingLines::look() {
    QList<QTextBlock> appended;
    for (QTextBlock block = m_console.document()->lastBlock().previous();
         block.isValid() && block.userData() && block.userData() != m_seen;
         block = block.previous())
        appended.prepend(block);
    if (appended.isEmpty())
        return;
    m_seen = appended.back().userData();
    for (const QTextBlock& block : std::as_const(appended))
        m_onLine(block.text());
}
