/*
 * Drives a ConsoleView as its users do, by appending received lines, typing, scrolling and
 * clearing, and checks the shown document, the caret and the bytes kept. The two records differ on
 * purpose: the document shows control characters as symbols, while receivedLines() gives the lines
 * back unchanged. Each test gets a new console from init, apart from the full one that the
 * benchmark keeps between its runs. The last tests go past the bounds on lines and characters and
 * check that the newest lines stay.
 */
#include "terminal/ConsoleView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {
// characterCount() includes the document's final paragraph separator, so the last caret position
// is one less: 0 in an empty document, whose count is 1.
[[nodiscard]] bool caretAtEnd(const ConsoleView& console) {
    return console.textCursor().position() == console.document()->characterCount() - 1;
}

[[nodiscard]] QByteArray numbered(int n) { return "line " + QByteArray::number(n); }
} // namespace

class tst_ConsoleView final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void findableByName();
    void receivedLineIsOneLine_data();
    void receivedLineIsOneLine();
    void endShownAfterEveryLine();
    void keystrokeMovesCaretToEnd();
    void typedTextStaysBeforeTheNextLine();
    void clearPutsCaretAtStart();
    void oldestLinesDropped();
    void appendToFullConsole();
    void linesAppendedTogether();
    void oldestCharactersDropped();

private:
    std::unique_ptr<ConsoleView> m_console;
    // Left alone by init and cleanup, so that it lasts through the benchmark's repeated runs.
    std::unique_ptr<ConsoleView> m_fullConsole;
};

void tst_ConsoleView::init() {
    m_console = std::make_unique<ConsoleView>();
    // The size the window gives it.
    m_console->resize(433, 275);
}

void tst_ConsoleView::cleanup() { m_console.reset(); }

void tst_ConsoleView::findableByName() {
    QWidget window;
    // The parent owns the console and deletes it when the window goes out of scope.
    auto* console = new ConsoleView(&window);
    QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("Console")), console);
    QCOMPARE(console->accessibleName(), QStringLiteral("Console"));
}

void tst_ConsoleView::receivedLineIsOneLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("text") << QByteArray("OK") << QStringLiteral("OK");
    QTest::newRow("empty") << QByteArray() << QString();
    // A control character is shown as the symbol at U+2400 plus its code: CR, 0x0D, becomes
    // U+240D. This keeps an inner CR or LF from starting a new line.
    QTest::newRow("inner CR") << QByteArray("A\rB") << QStringLiteral(u"A\u240dB");
    QTest::newRow("inner LF") << QByteArray("A\nB") << QStringLiteral(u"A\u240aB");
    // The length is given because the text starts with a NUL, at which a QByteArray made from the
    // bare literal would end.
    QTest::newRow("NUL and ESC") << QByteArray("\0\x1b[2", 4) << QStringLiteral(u"\u2400\u241b[2");
    QTest::newRow("CR before the end") << QByteArray("OK\r") << QStringLiteral("OK");
    QTest::newRow("Latin-1") << QByteArray("\xe9t\xe9") << QStringLiteral(u"\u00e9t\u00e9");
}

void tst_ConsoleView::receivedLineIsOneLine() {
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);

    m_console->appendLine("before");
    m_console->appendLine(line);
    // The third block is the empty one after the last line end, where the next line will go.
    QCOMPARE(m_console->document()->blockCount(), 3);
    QCOMPARE(m_console->document()->findBlockByNumber(1).text(), shown);
    QCOMPARE(m_console->toPlainText(), QStringLiteral("before\n") + shown + u'\n');
    // The bytes come back as received, including a CR before the end that the document leaves out.
    QCOMPARE(m_console->receivedLines(), (QList<QByteArray>{"before", line}));
    QVERIFY(caretAtEnd(*m_console));
}

void tst_ConsoleView::endShownAfterEveryLine() {
    m_console->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_console.get()));
    const QScrollBar* bar = m_console->verticalScrollBar();
    for (int n = 0; n < 50; ++n)
        m_console->appendLine(numbered(n));
    // The bar's range depends on the layout of the shown widget, which may settle only as events
    // are handled, so this waits for it.
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // Scrolled away from the end, the view must still return to it with the next line.
    m_console->verticalScrollBar()->setValue(0);
    m_console->appendLine("latest");
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(caretAtEnd(*m_console));
}

void tst_ConsoleView::keystrokeMovesCaretToEnd() {
    m_console->appendLine("one");
    m_console->appendLine("two");
    QVERIFY(!m_console->isReadOnly());
    QTextCursor start = m_console->textCursor();
    start.movePosition(QTextCursor::Start);
    // textCursor() returns a copy, so moving it has no effect on the view until it is set back.
    m_console->setTextCursor(start);
    // The key acts where the caret stands, giving "xone", and only then does the caret go to the
    // end.
    QTest::keyClick(m_console.get(), Qt::Key_X);
    QCOMPARE(m_console->toPlainText(), QStringLiteral("xone\ntwo\n"));
    QVERIFY(caretAtEnd(*m_console));
}

void tst_ConsoleView::typedTextStaysBeforeTheNextLine() {
    QTest::keyClicks(m_console.get(), QStringLiteral("ab"));
    m_console->appendLine("OK");
    // Typed text has no line end of its own, so the received line continues it.
    QCOMPARE(m_console->toPlainText(), QStringLiteral("abOK\n"));
    QVERIFY(caretAtEnd(*m_console));
}

void tst_ConsoleView::clearPutsCaretAtStart() {
    m_console->appendLine("one");
    m_console->clear();
    QCOMPARE(m_console->toPlainText(), QString());
    QCOMPARE(m_console->textCursor().position(), 0);
    QCOMPARE(m_console->receivedLines(), QList<QByteArray>{});
    m_console->appendLine("after");
    QCOMPARE(m_console->receivedLines(), QList<QByteArray>{"after"});
}

void tst_ConsoleView::oldestLinesDropped() {
    for (int n = 0; n <= ConsoleView::scrollbackLines; ++n)
        m_console->appendLine(numbered(n));
    const QList<QByteArray> lines = m_console->receivedLines();
    QCOMPARE(lines.size(), ConsoleView::scrollbackLines);
    QCOMPARE(lines.first(), numbered(1));
    QCOMPARE(lines.last(), numbered(ConsoleView::scrollbackLines));
    QVERIFY(caretAtEnd(*m_console));
}

// Appending must cost the length of the line, not of the console. The
// benchmark runs this function several times; the full console is filled once.
void tst_ConsoleView::appendToFullConsole() {
    if (!m_fullConsole) {
        m_fullConsole = std::make_unique<ConsoleView>();
        for (int n = 0; n < ConsoleView::scrollbackLines; ++n)
            m_fullConsole->appendLine(numbered(n));
    }
    const QByteArray line(80, 'x');
    QBENCHMARK { m_fullConsole->appendLine(line); }
    const QList<QByteArray> lines = m_fullConsole->receivedLines();
    QCOMPARE(lines.size(), ConsoleView::scrollbackLines);
    QCOMPARE(lines.last(), line);
}

void tst_ConsoleView::linesAppendedTogether() {
    QSignalSpy changes(m_console.get(), &QPlainTextEdit::textChanged);
    const QList<QByteArray> lines{"ONE", "T\x1bWO", "", "THREE\r"};
    m_console->appendLines(lines);
    QCOMPARE(m_console->receivedLines(), lines);
    // One change for four lines: the batch goes in as a single edit, not as an edit for each line.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_console->textCursor().position(), m_console->toPlainText().size());
}

// A flood makes long lines; the bound on characters keeps them from filling memory.
void tst_ConsoleView::oldestCharactersDropped() {
    const qsizetype lineLength = 1'000'000;
    // Three lines more than fit whole, so the bound is passed by over two million characters. Each
    // line repeats its own letter, which tells them apart.
    const int lines = int(ConsoleView::scrollbackCharacters / lineLength) + 3;
    for (int i = 0; i < lines; ++i)
        m_console->appendLine(QByteArray(lineLength, char('a' + i)));
    // The allowance of one character a line covers the separators between blocks.
    QVERIFY(m_console->document()->characterCount() <= ConsoleView::scrollbackCharacters + lines);
    const QList<QByteArray> kept = m_console->receivedLines();
    QVERIFY(kept.size() < lines);
    QCOMPARE(kept.last(), QByteArray(lineLength, char('a' + lines - 1)));
    // The lines kept are the newest, without a gap: if 3 of 5 stayed, the first would be the "c"
    // line.
    QCOMPARE(kept.first(), QByteArray(lineLength, char('a' + lines - kept.size())));
}

// Widgets need a QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(tst_ConsoleView)
#include "tst_consoleview.moc"
