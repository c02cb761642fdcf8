#include "ShownLines.h"

#include <QTextBlock>

#include <algorithm>

QStringList deviceLines(const QString& shown) {
    // A flood brings megabytes a second, hence no regular expression.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= shown.size(); ++i) {
        if (i < shown.size() && shown[i] != u'\u240D' && shown[i] != u'\u240A')
            continue;
        if (i > start)
            lines << shown.sliced(start, i - start);
        start = i + 1;
    }
    return lines;
}

std::optional<QStringList> shownLinesAfter(const QPlainTextEdit& console, const QString& mark) {
    QStringList lines;
    for (QTextBlock block = console.document()->lastBlock(); block.isValid();
         block = block.previous()) {
        QStringList pieces = deviceLines(block.text());
        while (!pieces.isEmpty()) {
            QString piece = pieces.takeLast();
            if (piece == mark) {
                std::ranges::reverse(lines);
                return lines;
            }
            lines.append(std::move(piece));
        }
    }
    return std::nullopt;
}
