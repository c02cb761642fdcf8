#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPlainTextEdit>

// The console: one received line is one line of the box, and the caret
// stands at the end after every change, whoever made it. The user may type
// into it; what is typed stays part of the console text.
class ConsoleView final : public QPlainTextEdit {
    Q_OBJECT
public:
    // The oldest lines are dropped beyond this many.
    static constexpr int scrollbackLines = 100'000;

    explicit ConsoleView(QWidget* parent = nullptr);

    // Costs the length of the line, not of the console.
    void appendLine(QByteArrayView line);
    // The bytes of the received lines still in the console, oldest first.
    [[nodiscard]] QList<QByteArray> receivedLines() const;

private:
    void Change();
};
