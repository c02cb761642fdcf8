#include "terminal/ConsoleView.h"

#include "terminal/Characters.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCursor>

namespace {
// The received bytes of a line, which its shown text does not always tell:
// the control pictures stand for bytes, and a CR before the end is hidden.
class ReceivedLine final : public QTextBlockUserData {
public:
    explicit ReceivedLine(QByteArrayView bytes)
        : m_bytes(bytes.toByteArray()) {}
    [[nodiscard]] QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
} // namespace

ConsoleView::ConsoleView(QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Console"));
    setAccessibleName(QStringLiteral("Console"));
    // A terminal's lines need no shaping (no kerning, no ligatures), and shaping
    // was most of the cost of showing a line.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One block more than the lines: the empty line that the caret stands on.
    setMaximumBlockCount(scrollbackLines + 1);
    connect(this, &QPlainTextEdit::textChanged, this, &ConsoleView::Change);
}

void ConsoleView::appendLine(QByteArrayView line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    insertLine(cursor, line);
    cursor.endEditBlock();
    keepScrollback();
}

void ConsoleView::appendLines(const QList<QByteArray>& lines) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const QByteArray& line : lines)
        insertLine(cursor, line);
    cursor.endEditBlock();
    keepScrollback();
}

void ConsoleView::insertLine(QTextCursor& cursor, QByteArrayView line) {
    cursor.insertText(shownLine(line));
    cursor.block().setUserData(new ReceivedLine(line));
    cursor.insertBlock();
}

// Whole lines go from the top, in a change of their own as the line bound makes
// it, so that the console looks again at its first lines only.
void ConsoleView::keepScrollback() {
    QTextDocument* text = document();
    if (text->characterCount() <= scrollbackCharacters)
        return;
    const int excess = text->characterCount() - scrollbackCharacters / 2;
    int dropped = 0;
    QTextBlock kept = text->begin();
    while (dropped < excess && kept.next().isValid()) {
        dropped += kept.length();
        kept = kept.next();
    }
    QTextCursor cursor(text);
    cursor.setPosition(kept.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QList<QByteArray> ConsoleView::receivedLines() const {
    QList<QByteArray> lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (const auto* received = dynamic_cast<const ReceivedLine*>(block.userData()))
            lines.append(received->bytes());
    }
    return lines;
}

void ConsoleView::Change() {
    moveCursor(QTextCursor::End);
    // Showing the caret alone can leave the last line cut at the bottom.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
