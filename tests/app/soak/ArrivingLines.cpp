#include "ArrivingLines.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

ArrivingLines::ArrivingLines(const QPlainTextEdit& console,
                             std::function<void(const QString&)> onLine) {
    QTextDocument* const text = console.document();
    m_connection = QObject::connect(
        text, &QTextDocument::contentsChange, text,
        [text, onLine = std::move(onLine)](int position, int, int added) {
            if (added == 0)
                return;
            QTextCursor cursor(text);
            cursor.setPosition(position);
            cursor.setPosition(std::min(position + added, text->characterCount() - 1),
                               QTextCursor::KeepAnchor);
            // Console lines end with a paragraph separator; the line ends inside
            // one are the pictures of CR and LF. A flood brings megabytes a
            // second, hence no regular expression.
            const QString inserted = cursor.selectedText();
            qsizetype start = 0;
            for (qsizetype i = 0; i <= inserted.size(); ++i) {
                if (i < inserted.size() && inserted[i] != QChar::ParagraphSeparator &&
                    inserted[i] != u'\u240D' && inserted[i] != u'\u240A')
                    continue;
                if (i > start)
                    onLine(inserted.sliced(start, i - start));
                start = i + 1;
            }
        });
}

ArrivingLines::~ArrivingLines() {
    QObject::disconnect(m_connection);
}
