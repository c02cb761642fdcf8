#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPlainTextEdit>

class QTextCursor;

// The console: one received line is one line of the box, and the caret
// stands at the end after every change, whoever made it. The user may type
// into it; what is typed stays part of the console text.
class ConsoleView final : public QPlainTextEdit {
    Q_OBJECT
public:
    // The oldest lines are dropped beyond this many. Beyond this many characters
    // in all, as many as 100,000 lines of 80 hold, the oldest half of them go:
    // under a flood one line can hold a whole read of the device's lines. Half at
    // a time, since Qt copies the whole text store once enough text has gone.
    static constexpr int scrollbackLines = 100'000;
    static constexpr int scrollbackCharacters = 8'000'000;

    explicit ConsoleView(QWidget* parent = nullptr);

    // Costs the length of the line, not of the console.
    void appendLine(QByteArrayView line);
    // The same for each line, in order, as one change: the console lays out and
    // paints its end once for all of them.
    void appendLines(const QList<QByteArray>& lines);
    // The bytes of the received lines still in the console, oldest first.
    [[nodiscard]] QList<QByteArray> receivedLines() const;

private:
    static void insertLine(QTextCursor& cursor, QByteArrayView line);
    void keepScrollback();
    void Change();
};
