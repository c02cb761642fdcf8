#include "ShownLines.h"

#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>

std::optional<QStringList> shownLinesAfter(const QPlainTextEdit& console, const QString& mark) {
    // The pictures of CR and LF, as the console shows those bytes.
    static const QRegularExpression lineEnd(QStringLiteral("[\u240D\u240A]"));
    QStringList lines;
    for (QTextBlock block = console.document()->lastBlock(); block.isValid();
         block = block.previous()) {
        QStringList pieces = block.text().split(lineEnd, Qt::SkipEmptyParts);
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
