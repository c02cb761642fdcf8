/*
 * Turns pasted text into a single entry line and back into commands. markLineBreaks puts a mark
 * for each break, and commandLines splits at marks and at raw breaks alike, so it also takes text
 * that was never marked.
 */
#include "terminal/CommandLines.h"

namespace {

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

} // namespace

QString markLineBreaks(QStringView text, int& cursor) {
    QString marked;
    marked.reserve(text.size());
    int movedCursor = cursor;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i])) {
            marked.append(text[i]);
            continue;
        }
        marked.append(lineBreakMark);
        // CR LF is one break: its LF goes with the mark of its CR.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // In "a", CR, LF, "b" a cursor at 3 moves to 2, still before the "b"; one between CR
            // and LF stays at 2, just after the mark.
            if (i + 1 < cursor)
                --movedCursor;
            ++i;
        }
    }
    cursor = movedCursor;
    return marked;
}

QStringList commandLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    // Runs one step past the end, so that the last piece is closed without a mark after it.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != lineBreakMark && !isLineBreak(text[i]))
            continue;
        if (i > start)
            lines.append(text.sliced(start, i - start).toString());
        start = i + 1;
    }
    return lines;
}

QString commandLinesNote(qsizetype count) {
    if (count < 2)
        return {};
    return QStringLiteral("SEND sends these %1 lines, each as a command line of its own, in order.")
        .arg(count);
}
