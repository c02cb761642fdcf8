/*
 * Drives a ConsoleView in a shown window with received bytes, keys, mouse events and the
 * clipboard, and checks its text, selection, scroll place and pixels. Bytes go in through
 * receive() and are read back with receivedLines(), or by line number through the view's own
 * lines(). Numbers are counted from lines().first(), which moves up as the oldest lines are
 * dropped. The view catches up with new lines by the frame, so a test that needs the end in sight
 * after receiving waits for it with QTRY_VERIFY.
 */
#include "support/BmpFixture.h"
#include "support/FileDialogInput.h"
#include "support/ReceivedText.h"

#include "app/ConsoleSaving.h"
#include "terminal/widgets/ConsoleView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The end is two bytes long, which oldestLinesDropped() relies on when it cuts a line back to its
// content with chopped(2).
[[nodiscard]] QByteArray numbered(qint64 n) { return "line " + QByteArray::number(n) + "\r\n"; }

// Numbers start at 0 in each call, so in a console that was empty, line lines().first() + k reads
// "line k" as long as none has been dropped.
void fill(ConsoleView& console, qint64 lines) {
    for (qint64 n = 0; n < lines; ++n)
        receive(console, numbered(n));
}

// The last line received that the view shows, as a user reads it off the screen.
[[nodiscard]] bool inSight(const ConsoleView& console, TextPosition position) {
    // An empty rectangle from cellRect() stands for a position that is not on the screen, and the
    // tests use the answer both ways.
    return !console.cellRect(position).isEmpty();
}

// A time of tomorrow, local: after the console was made, whatever the clock says now.
[[nodiscard]] qint64 at(QTime time) {
    // The day does not show in what is compared, as the console's timestamps hold the time of day
    // alone.
    return QDateTime(QDate::currentDate().addDays(1), time).toMSecsSinceEpoch();
}

// `button` is the one that changed and `held` those down after the event: a press has the left
// button in both, a move has it in `held` alone, a release in `button` alone. sendEvent() returns
// once the event is handled, so a check may follow directly.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

[[nodiscard]] QPoint centre(const ConsoleView& console, TextPosition position) {
    return console.cellRect(position).center();
}

// The left button held down at one cell's corner and let go at another's.
void drag(ConsoleView& console, TextPosition from, TextPosition to) {
    // Both positions must be in sight, since their cells give the points. The left edge of a cell
    // stands before its character, so the selection takes in the character at `from` and leaves
    // out the one at `to`.
    QWidget* viewport = console.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, console.cellRect(from).topLeft(), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, console.cellRect(to).topLeft(), Qt::NoButton,
              Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, console.cellRect(to).topLeft(), Qt::LeftButton,
              Qt::NoButton);
}

// A press and a release of the left button, or of a double click's second press.
void click(ConsoleView& console, QPoint at, QEvent::Type press = QEvent::MouseButtonPress) {
    sendMouse(console.viewport(), press, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(console.viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
} // namespace

// Qt Test runs init() and cleanup() around each test and around each row of the tests with data,
// so text, selection and form start afresh. The clipboard belongs to the application and keeps
// what an earlier test put there.
class tst_ConsoleView final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readOfFiveLinesShowsFiveLines();
    void endShownAfterEveryChange();
    void typingGoesAtTheEnd();
    void typedTextStaysAboveTheNextLine();
    void controlEnterTypesALineBreakAndEnterIsLeftToTheWindow();
    void tabLeavesTheConsole();
    void clearEmptiesTheText();
    void longLineWraps();
    void tabDrawnAsTheSpacesItStandsFor_data();
    void tabDrawnAsTheSpacesItStandsFor();
    void changesWithinAFrameShowOnce();
    void mouseSelection();
    void dragBelowScrollsAndSelects();
    void doubleClickSelectsAWord();
    void tripleClickSelectsTheLine();
    void mouseSelectionIsThePrimarySelection();
    void timesAndHexAreCheckEntriesTold();
    void timeStandsAtTheLeftOfTheFirstRowOnly();
    void findSeesWhatIsShown_data();
    void findSeesWhatIsShown();
    void selectionStaysOnItsLinesAsLinesCome();
    void selectAllAndCopy();
    void pasteGoesAtTheEnd();
    void wheelAndPageKeysScroll();
    void saveAsAsksBeforeReplacing();
    void copyAndSaveAsGiveWhatIsShown_data();
    void copyAndSaveAsGiveWhatIsShown();
    void saveFailureSaysWhyAndKeepsTheText();
    void findsALineFarUp();
    void findFieldTextInThePaletteColours();
    void oldestLinesDropped();
    void topStaysInTheTextAsTheOldestGo();
    void accessibleText();

private:
    // The view is built on this model, so the model has to outlive the window that owns the view.
    // The order of these members gives that on destruction too, as they go in reverse.
    std::unique_ptr<ConsoleModel> m_model;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, like m_next: not to be deleted here, and dangling between
    // cleanup() and the next init().
    ConsoleView* m_console = nullptr;
    std::unique_ptr<ConsoleSaving> m_saving;
    QLineEdit* m_next = nullptr;
};

// The console as the window builds it, with its Save As.
void tst_ConsoleView::init() {
    m_model = std::make_unique<ConsoleModel>();
    m_window = std::make_unique<QWidget>();
    m_console = new ConsoleView(*m_model, m_window.get());
    m_saving = std::make_unique<ConsoleSaving>(*m_window, *m_console);
    // The size the window gives it.
    m_console->setGeometry(0, 0, 433, 275);
    // A second widget that takes the focus, without which Tab would have nowhere to go in
    // tabLeavesTheConsole().
    m_next = new QLineEdit(m_window.get());
    m_next->setGeometry(0, 280, 100, 20);
    m_window->resize(440, 310);
    m_window->show();
    // Cells and grabbed pixels need a window that is on the screen, and hasFocus() is true only in
    // the active window, so both waits come before the focus is set.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_console->setFocus();
}

void tst_ConsoleView::cleanup() {
    // The reverse of init(): the saving works on the window and the view, and the view on the
    // model, so each goes before what it uses.
    m_saving.reset();
    m_window.reset();
    m_model.reset();
}

void tst_ConsoleView::readOfFiveLinesShowsFiveLines() {
    fill(*m_console, 100);
    // The last line ends in CR CR LF, which is one line end: 100 lines and these five make 105,
    // with no empty line after "FIVE".
    receive(*m_console, "ONE\r\nTWO\r\nTHREE\r\nFOUR\r\nFIVE\r\r\n");
    const QList<QByteArray> lines = receivedLines(*m_console);
    QCOMPARE(lines.size(), 105);
    QCOMPARE(lines.sliced(100), (QList<QByteArray>{"ONE", "TWO", "THREE", "FOUR", "FIVE"}));
    QTRY_VERIFY(m_console->endShown());
    // lines().last() is the open line begun by the last line end, empty here, so "FIVE" stands one
    // above it.
    const qint64 five = m_console->lines().last() - 1;
    QVERIFY(inSight(*m_console, {five, 0}));
    QVERIFY(inSight(*m_console, m_console->endPosition()));
    // The view is 275 pixels high, which this check takes to be too low for 31 rows.
    QVERIFY(!inSight(*m_console, {five - 30, 0}));
}

void tst_ConsoleView::endShownAfterEveryChange() {
    fill(*m_console, 50);
    QScrollBar* bar = m_console->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // With a maximum above 0 the top is a place where the end is out of sight. The received line,
    // and after a second scroll up the typed key, must each bring the end back.
    bar->setValue(0);
    QVERIFY(!m_console->endShown());
    receive(*m_console, "latest\r\n");
    QTRY_VERIFY(m_console->endShown());
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(0);
    QTest::keyClick(m_console, Qt::Key_X);
    QTRY_VERIFY(m_console->endShown());
}

void tst_ConsoleView::typingGoesAtTheEnd() {
    receive(*m_console, "one\r\ntwo\r\n");
    // A selection far from the end must neither draw the typed text to itself nor be replaced by
    // it.
    m_console->select({m_console->lines().first(), 0}, {m_console->lines().first(), 1});
    QTest::keyClick(m_console, Qt::Key_X);
    // Made by hand so that the event carries the text "é". Backspace then takes away that one
    // character and leaves the "x".
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral(u"\u00e9"));
    QCoreApplication::sendEvent(m_console, &letter);
    QCOMPARE(m_console->shownText(), QStringLiteral(u"one\ntwo\nx\u00e9"));
    QTest::keyClick(m_console, Qt::Key_Backspace);
    QCOMPARE(m_console->shownText(), QStringLiteral("one\ntwo\nx"));
}

// What the user typed stays where it is; the device's line begins below it.
void tst_ConsoleView::typedTextStaysAboveTheNextLine() {
    QTest::keyClicks(m_console, QStringLiteral("ab"));
    // "ab" stands in a line that has no end yet. Without a break before the device's bytes the
    // text would read "abOK".
    receive(*m_console, "OK\r\n");
    QCOMPARE(receivedLines(*m_console), (QList<QByteArray>{"ab", "OK"}));
    QCOMPARE(m_console->shownText(), QStringLiteral("ab\nOK\n"));
}

void tst_ConsoleView::controlEnterTypesALineBreakAndEnterIsLeftToTheWindow() {
    QTest::keyClicks(m_console, QStringLiteral("ab"));
    QTest::keyClick(m_console, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(receivedLines(*m_console), QList<QByteArray>{"ab"});
    // An event of the test's own can be asked afterwards whether it was accepted. Left ignored, a
    // key press is offered by Qt to the parent widget, which is how the window gets Enter.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(m_console, &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(receivedLines(*m_console), QList<QByteArray>{"ab"});
}

void tst_ConsoleView::tabLeavesTheConsole() {
    QVERIFY(m_console->hasFocus());
    QTest::keyClick(m_console, Qt::Key_Tab);
    QVERIFY(m_next->hasFocus());
    QTest::keyClick(m_next, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(m_console->hasFocus());
    // Neither key may leave a tab character behind in the text.
    QCOMPARE(m_console->shownText(), QString());
}

void tst_ConsoleView::clearEmptiesTheText() {
    fill(*m_console, 10);
    m_console->selectAll();
    // A screen clear alone in its line empties the console and is not kept as a line itself. The
    // selection must go with the lines it covered, and the next line received is the first of the
    // new text.
    receive(*m_console, "\x1b[2J\r\n");
    QCOMPARE(m_console->shownText(), QString());
    QCOMPARE(receivedLines(*m_console), QList<QByteArray>{});
    QCOMPARE(m_console->selectedText(), QString());
    receive(*m_console, "after\r\n");
    QCOMPARE(receivedLines(*m_console), QList<QByteArray>{"after"});
}

// A line longer than the box goes on in the rows below, at a character boundary.
void tst_ConsoleView::tabDrawnAsTheSpacesItStandsFor_data() {
    QTest::addColumn<QByteArray>("withTab");
    QTest::addColumn<QByteArray>("withSpaces");
    // Tab stops lie 8 columns apart: after 7 characters a tab fills 1 column, after 3 it fills 5,
    // and at the start of a line all 8.
    QTest::newRow("one column") << QByteArray("abcdefg\tX") << QByteArray("abcdefg X");
    QTest::newRow("five columns") << QByteArray("abc\tX") << QByteArray("abc     X");
    QTest::newRow("at the start") << QByteArray("\tX") << QByteArray("        X");
}

// The two lines look the same on screen, cell for cell.
void tst_ConsoleView::tabDrawnAsTheSpacesItStandsFor() {
    QFETCH(QByteArray, withTab);
    QFETCH(QByteArray, withSpaces);
    receive(*m_console, withTab + "\r\n" + withSpaces + "\r\n");
    const qint64 n = m_console->lines().first();
    const QRect tabRow = m_console->cellRect({n, 0});
    const QRect spaceRow = m_console->cellRect({n + 1, 0});
    // Were the rows out of sight, two empty cuts of the image would compare equal and prove
    // nothing.
    QVERIFY(!tabRow.isEmpty() && !spaceRow.isEmpty());
    const QImage shown = m_console->viewport()->grab().toImage();
    const int width = shown.width();
    QCOMPARE(shown.copy(0, tabRow.top(), width, tabRow.height()),
             shown.copy(0, spaceRow.top(), width, spaceRow.height()));
}

void tst_ConsoleView::longLineWraps() {
    const int columns = int(m_console->lines().wrap());
    QVERIFY(columns > 20);
    // Three full rows and 5 characters more make 4 rows. The character at index `columns` is then
    // the first of the second row, and the one before it the last of the first row.
    const QByteArray line(3 * columns + 5, 'w');
    receive(*m_console, line + "\r\n");
    const qint64 n = m_console->lines().first();
    QCOMPARE(m_console->lines().rows(n), 4);
    const QRect first = m_console->cellRect({n, 0});
    const QRect wrapped = m_console->cellRect({n, columns});
    QCOMPARE(wrapped.left(), first.left());
    QCOMPARE(wrapped.top(), first.top() + first.height());
    QCOMPARE(m_console->cellRect({n, columns - 1}).top(), first.top());
    QCOMPARE(m_console->horizontalScrollBar()->isVisible(), false);
}

// Reads that come in separate turns of the event loop within one frame catch
// the view up once at its start and once at its end, not once a read.
void tst_ConsoleView::changesWithinAFrameShowOnce() {
    // Lets a catch-up still due from showing the window pass, so that the spy counts only those
    // caused by the reads below.
    QTest::qWait(2 * int(ConsoleView::frameTime.count()));
    QSignalSpy refreshed(m_console, &ConsoleView::refreshed);
    const int reads = 200;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < reads; ++i) {
        receive(*m_console, numbered(i));
        // Gives each read a turn of the event loop of its own, in which a view that caught up once
        // a read would do so.
        QCoreApplication::processEvents();
    }
    // One catch-up for each whole frame gone by, and two more for the start and for the frame the
    // division cuts off: 200 reads in 3.5 frames may cause 5.
    const qint64 frames = clock.elapsed() / ConsoleView::frameTime.count() + 2;
    // From 50 frames on, the limit comes too near one catch-up a read to tell the two apart, so
    // the test is skipped instead of passing for nothing.
    if (frames >= reads / 4)
        QSKIP("the machine was too slow to tell");
    QVERIFY2(refreshed.count() <= frames,
             qPrintable(QStringLiteral("%1 catch-ups for %2 reads in %3 frames")
                            .arg(refreshed.count())
                            .arg(reads)
                            .arg(frames)));
    // Joining the changes must not lose the last of them: the final read still has to reach the
    // text and the screen.
    QTRY_COMPARE(m_console->lines().content(m_console->lines().last() - 1), "line 199");
    QTRY_VERIFY(m_console->endShown());
}

void tst_ConsoleView::mouseSelection() {
    receive(*m_console, "first line\r\nsecond line\r\n");
    const qint64 n = m_console->lines().first();
    // Index 6 is the "l" of "line" above and the blank after "second" below, so the selection runs
    // across the line end and stops before that blank.
    drag(*m_console, {n, 6}, {n + 1, 6});
    QCOMPARE(m_console->selectedText(), QStringLiteral("line\nsecond"));
}

void tst_ConsoleView::dragBelowScrollsAndSelects() {
    fill(*m_console, 200);
    QScrollBar* bar = m_console->verticalScrollBar();
    QTRY_VERIFY(m_console->endShown());
    bar->setValue(0);
    const qint64 n = m_console->lines().first();
    QWidget* viewport = m_console->viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, centre(*m_console, {n, 0}), Qt::LeftButton,
              Qt::LeftButton);
    const QPoint below(10, viewport->height() + 30);
    // Only this one move is sent. The bar must go on past 10 without further events, so the view
    // has to keep scrolling by itself while the button is held outside it.
    sendMouse(viewport, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    QTRY_VERIFY(bar->value() > 10);
    sendMouse(viewport, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    const int scrolled = bar->value();
    const auto range = m_console->selection();
    QVERIFY(range);
    QCOMPARE(range->first, (TextPosition{n, 0}));
    // The far end of the selection follows the lines scrolled into sight, while the near end stays
    // where the button went down.
    QVERIFY(range->second.line > n + 10);
    QVERIFY(m_console->selectedText().startsWith(u"line 0\nline 1\n"));
    // The release must stop the scrolling: 200 ms later the bar has not moved.
    QTest::qWait(200);
    QCOMPARE(bar->value(), scrolled);
}

void tst_ConsoleView::doubleClickSelectsAWord() {
    receive(*m_console, "set baud_rate=9600\r\n");
    const qint64 n = m_console->lines().first();
    // Index 7 is the "d" of "baud". The word takes in the underscore and stops at the blank and at
    // the equals sign.
    sendMouse(m_console->viewport(), QEvent::MouseButtonDblClick, centre(*m_console, {n, 7}),
              Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_console->selectedText(), QStringLiteral("baud_rate"));
}

void tst_ConsoleView::tripleClickSelectsTheLine() {
    receive(*m_console, "first line\r\nset baud_rate=9600\r\nlast\r\n");
    const QPoint at = centre(*m_console, {m_console->lines().first() + 1, 7});
    click(*m_console, at);
    // Qt reports the second press as a double click but the third as a plain press, so the view
    // has to know the third click by its time and place. It must come within the double click
    // interval.
    click(*m_console, at, QEvent::MouseButtonDblClick);
    QCOMPARE(m_console->selectedText(), QStringLiteral("baud_rate"));
    click(*m_console, at);
    QCOMPARE(m_console->selectedText(), QStringLiteral("set baud_rate=9600"));
    // A fourth click, as late as a click can be, starts again.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    click(*m_console, at);
    QCOMPARE(m_console->selectedText(), QString());
}

// Offscreen there is no primary selection; the same test runs under X as
// tst_consoleview_x11.
void tst_ConsoleView::mouseSelectionIsThePrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection");
    // Put there first to show that selecting with the mouse fills the primary selection and leaves
    // the ordinary clipboard alone.
    clipboard->setText(QStringLiteral("copied before"));
    receive(*m_console, "first line\r\nsecond line\r\n");
    const qint64 n = m_console->lines().first();
    drag(*m_console, {n, 6}, {n + 1, 6});
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("line\nsecond"));
    QCOMPARE(clipboard->text(), QStringLiteral("copied before"));
    click(*m_console, centre(*m_console, {n, 1}), QEvent::MouseButtonDblClick);
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("first"));
}

// Switched in the menu, the form is told for the window to remember; one
// given by the window is shown by the entries and not told back.
void tst_ConsoleView::timesAndHexAreCheckEntriesTold() {
    // Opens the context menu anew on each call, so the entry's check mark is that of the present
    // form. The action is triggered after the menu has closed, so the menu must live on past
    // close(). A name that no entry has gives null.
    const auto entry = [&](const char* name) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_console->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(m_console->viewport(), &event);
        auto* menu = m_console->findChild<QMenu*>(QStringLiteral("ConsoleMenu"));
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                found = action;
        menu->close();
        return found;
    };
    QSignalSpy chosen(m_console, &ConsoleView::formChosen);
    // Empties the spy after reading it, so each check sees only the forms told since the one
    // before.
    const auto told = [&chosen] {
        QList<ShownForm> forms;
        for (const QList<QVariant>& signal : std::as_const(chosen))
            forms << signal[0].value<ShownForm>();
        chosen.clear();
        return forms;
    };
    QAction* times = entry("Timestamps");
    QVERIFY(times && times->isCheckable() && !times->isChecked());
    times->trigger();
    QCOMPARE(m_console->form(), (ShownForm{true, false}));
    entry("Hex")->trigger();
    QCOMPARE(m_console->form(), (ShownForm{true, true}));
    QCOMPARE(told(), (QList<ShownForm>{{true, false}, {true, true}}));

    m_console->showForm({false, true});
    QVERIFY(!entry("Timestamps")->isChecked());
    QVERIFY(entry("Hex")->isChecked());
    QCOMPARE(told(), QList<ShownForm>{});
    // Hex was the only one switched on, so this leaves the form with neither, and being the user's
    // choice it is told.
    entry("Hex")->trigger();
    QCOMPARE(m_console->form(), ShownForm{});
    QCOMPARE(told(), QList<ShownForm>{ShownForm{}});
}

// The time shows dimmer than the text, in the place that the rows going on
// with the line leave blank; the text wraps after that place.
void tst_ConsoleView::timeStandsAtTheLeftOfTheFirstRowOnly() {
    m_console->showForm({true, false});
    // Read after the times are switched on, because their place takes columns from the text.
    const qsizetype wrap = m_console->lines().wrap();
    receive(*m_console, QByteArray(wrap + 5, 'W') + "\r\n");
    const qint64 n = m_console->lines().first();
    // The time and its blank, as in "12:34:56.789 ", are 13 characters of the shown text, so the
    // device's first byte has index 13. The second row begins `wrap` characters further on.
    const QRect text = m_console->cellRect({n, 13});
    const QRect wrapped = m_console->cellRect({n, 13 + wrap});
    QCOMPARE(wrapped.left(), text.left());
    // QRect::bottom() is the last pixel row inside the rectangle, so the row below starts one
    // further down.
    QCOMPARE(wrapped.top(), text.bottom() + 1);
    QTRY_VERIFY(m_console->endShown());
    const QImage shown = m_console->viewport()->grab().toImage();
    const auto colours = [&](QRect area) {
        QSet<QRgb> found;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found.insert(shown.pixel(x, y));
        return found;
    };
    const QRect firstGutter(0, text.top(), text.left(), text.height());
    const QRect nextGutter(0, wrapped.top(), wrapped.left(), wrapped.height());
    const QRgb base = m_console->palette().base().color().rgb();
    // Nothing but the background may be painted left of the row that goes on with the line. In the
    // first row a second colour shows that the time was drawn.
    QCOMPARE(colours(nextGutter), QSet<QRgb>{base});
    const QSet<QRgb> time = colours(firstGutter);
    QVERIFY(time.size() > 1);
    // The darkest ink of the time is lighter than the text's.
    const auto darkest = [](const QSet<QRgb>& found) {
        int least = 255;
        for (const QRgb colour : found)
            least = std::min(least, qGray(colour));
        return least;
    };
    // Compares the darkest pixels, since smoothed glyph edges hold many lighter shades. It needs a
    // palette with dark text on a light base, and 40 of the 255 grey steps keep a chance
    // difference from passing.
    QVERIFY(darkest(time) > darkest(colours(text)) + 40);
}

void tst_ConsoleView::findSeesWhatIsShown_data() {
    QTest::addColumn<bool>("times");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<TextPosition>("found");
    QTest::newRow("text") << false << false << QStringLiteral("z") << TextPosition{1, 1};
    // Two lines bear the time 57.001, but only the last goes on with "b". In "12:34:57.001 b" the
    // seconds begin at index 6.
    QTest::newRow("a time") << true << false << QStringLiteral("57.001 b") << TextPosition{2, 6};
    // Shown as "85 7A 0D", the line has its "7A" at index 3. The needle is in small letters, so
    // this also checks that case is ignored.
    QTest::newRow("hex across the line end")
        << false << true << QStringLiteral("7a 0d") << TextPosition{1, 3};
    // A default TextPosition stands for no match: in hex the letter z is shown as 7A and cannot be
    // found as itself.
    QTest::newRow("hex, not the text") << false << true << QStringLiteral("z") << TextPosition{};
}

void tst_ConsoleView::findSeesWhatIsShown() {
    QFETCH(bool, times);
    QFETCH(bool, hex);
    QFETCH(QString, needle);
    QFETCH(TextPosition, found);
    receive(*m_console, "five\r\r\n", at(QTime(12, 34, 56, 789)));
    receive(*m_console, "\x85z\rb\n", at(QTime(12, 34, 57, 1)));
    // The form changes after the lines came, so the search has to work on stored lines shown anew.
    m_console->showForm({times, hex});
    m_console->findField().setText(needle);
    const qint64 n = m_console->lines().first();
    QCOMPARE(m_console->findNext(), found != TextPosition{});
    if (found != TextPosition{}) {
        QCOMPARE(m_console->selection()->first, (TextPosition{n + found.line, found.index}));
        QCOMPARE(m_console->selectedText().toLower(), needle.toLower());
    }
}

void tst_ConsoleView::selectionStaysOnItsLinesAsLinesCome() {
    receive(*m_console, "keep me\r\n");
    const qint64 n = m_console->lines().first();
    // A selection names lines by number and not by their place on the screen, so 500 lines that
    // scroll it away leave it as it was.
    m_console->select({n, 0}, {n, 4});
    fill(*m_console, 500);
    QCOMPARE(m_console->selectedText(), QStringLiteral("keep"));
}

void tst_ConsoleView::selectAllAndCopy() {
    receive(*m_console, "A\tB\r\n\x01\x80\r\nopen");
    QTest::keyClick(m_console, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_console, Qt::Key_C, Qt::ControlModifier);
    // The tab is copied as a tab and not as the spaces drawn for it. Byte 01 becomes its control
    // picture, 80 the replacement character, and the open last line gets no line break.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(u"A\tB\n\u2401\ufffd\nopen"));
    const qint64 n = m_console->lines().first();
    // A tab counts as one index however wide it is drawn, so index 2 of the first line is the "B".
    m_console->select({n, 2}, {n + 1, 1});
    m_console->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(u"B\n\u2401"));
}

void tst_ConsoleView::pasteGoesAtTheEnd() {
    receive(*m_console, "OK\r\n");
    QGuiApplication::clipboard()->setText(QStringLiteral(u"p\u00e9\u20ac"));
    QTest::keyClick(m_console, Qt::Key_V, Qt::ControlModifier);
    // The device's text is bytes, one a character: é becomes E9, and the euro sign, which has no
    // Latin-1 byte, becomes a question mark. "OK" has ended, so the paste stands in the open line.
    QCOMPARE(m_console->lines().content(m_console->lines().last()), "p\xe9?");
}

void tst_ConsoleView::wheelAndPageKeysScroll() {
    fill(*m_console, 300);
    QScrollBar* bar = m_console->verticalScrollBar();
    QTRY_VERIFY(m_console->endShown());
    const int end = bar->value();
    // An angle of 120 is one notch of a common wheel, and a positive one turns away from the user
    // and scrolls up.
    QWheelEvent wheel(QPointF(50, 50), m_console->viewport()->mapToGlobal(QPointF(50, 50)),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(m_console->viewport(), &wheel);
    QVERIFY(bar->value() < end);
    const TextPosition wheeled = m_console->top();
    QVERIFY(wheeled.line < m_console->lines().last() - m_console->rowsInSight());

    QTest::keyClick(m_console, Qt::Key_PageUp);
    // Each numbered line fills a single row, so a page of rows is the same count of lines. For the
    // same reason a value of the bar is a line's distance from the first one.
    QCOMPARE(m_console->top().line, wheeled.line - m_console->rowsInSight());
    QTest::keyClick(m_console, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(m_console->top(), (TextPosition{m_console->lines().first(), 0}));
    QVERIFY(inSight(*m_console, {m_console->lines().first(), 0}));
    QTest::keyClick(m_console, Qt::Key_PageDown);
    QCOMPARE(m_console->top().line, m_console->lines().first() + m_console->rowsInSight());
    QTest::keyClick(m_console, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(m_console->endShown());
    // The bar dragged to the middle shows the middle line.
    bar->setValue(bar->maximum() / 2);
    QCOMPARE(m_console->top().line, m_console->lines().first() + bar->maximum() / 2);
}

// The dialog opens and returns; a file that exists is replaced only once the
// user says so, and the question opens and returns too.
void tst_ConsoleView::saveAsAsksBeforeReplacing() {
    receive(*m_console, "five\r\r\nprompt>\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("console.txt"));
    writeFile(path, "keep me");
    // A failed check inside a lambda leaves only the lambda, so the steps after it still run and
    // may fail as well.
    const auto saveAs = [&] {
        QTest::keyClick(m_console, Qt::Key_S, Qt::ControlModifier);
        auto* dialog = m_window->findChild<QFileDialog*>(QStringLiteral("SaveConsole"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        typeFileName(*dialog, path);
        pressOpen(*dialog);
    };
    const auto answer = [&](QMessageBox::StandardButton button) {
        QMessageBox* question = nullptr;
        // The question opens some time after the dialog is answered, so each try looks for it
        // again and keeps the pointer for the click.
        QTRY_VERIFY(
            (question = m_window->findChild<QMessageBox*>(QStringLiteral("ReplaceQuestion")))
            && question->isVisible());
        QVERIFY(question->text().contains(path));
        QTest::mouseClick(question->button(button), Qt::LeftButton);
    };
    saveAs();
    answer(QMessageBox::No);
    QCOMPARE(readFile(path), QByteArray("keep me"));
    saveAs();
    answer(QMessageBox::Yes);
    // The new text replaces the old wholly, and the ends CR CR LF and CR LF are both written as a
    // single LF.
    QCOMPARE(readFile(path), QByteArray("five\nprompt>\n"));
}

void tst_ConsoleView::copyAndSaveAsGiveWhatIsShown_data() {
    QTest::addColumn<bool>("times");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("copied");
    // The clipboard holds characters and the file holds bytes: byte 85 is copied as the
    // replacement character but saved as it was received.
    QTest::addColumn<QByteArray>("saved");
    // A line ended by CR CR LF, a C1 byte in a line ended by a lone CR, a line
    // ended by LF alone that came in the same read, and an empty line.
    QTest::newRow("as text") << false << false << QStringLiteral(u"five\n\ufffdz\nb\n\n")
                             << QByteArray("five\n\x85z\nb\n\n");
    QTest::newRow("timestamps")
        << true << false
        << QStringLiteral(u"12:34:56.789 five\n12:34:57.001 \ufffdz\n12:34:57.001 b\n"
                          u"23:59:59.999 \n")
        << QByteArray("12:34:56.789 five\n12:34:57.001 \x85z\n12:34:57.001 b\n23:59:59.999 \n");
    // In hex a line shows the bytes of its own end too, which tells CR CR LF, a lone CR and a lone
    // LF apart. The line break after them is added by the copy or the file.
    const QByteArray hex = "66 69 76 65 0D 0D 0A\n85 7A 0D\n62 0A\n0D 0A\n";
    QTest::newRow("hex") << false << true << QString::fromLatin1(hex) << hex;
    const QByteArray both = "12:34:56.789 66 69 76 65 0D 0D 0A\n12:34:57.001 85 7A 0D\n"
                            "12:34:57.001 62 0A\n23:59:59.999 0D 0A\n";
    QTest::newRow("timestamps and hex") << true << true << QString::fromLatin1(both) << both;
}

void tst_ConsoleView::copyAndSaveAsGiveWhatIsShown() {
    QFETCH(bool, times);
    QFETCH(bool, hex);
    QFETCH(QString, copied);
    QFETCH(QByteArray, saved);
    receive(*m_console, "five\r\r\n", at(QTime(12, 34, 56, 789)));
    // One read with two lines in it, so both bear the same time.
    receive(*m_console, "\x85z\rb\n", at(QTime(12, 34, 57, 1)));
    receive(*m_console, "\r\n", at(QTime(23, 59, 59, 999)));
    m_console->showForm({times, hex});
    m_console->selectAll();
    m_console->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(m_console->shownText(), copied);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("console.txt"));
    m_saving->saveTo(path);
    QCOMPARE(readFile(path), saved);
    // Switched back, the text is the device's again.
    m_console->showForm({});
    QCOMPARE(m_console->shownText(), QStringLiteral(u"five\n\ufffdz\nb\n\n"));
}

void tst_ConsoleView::saveFailureSaysWhyAndKeepsTheText() {
    receive(*m_console, "kept\r\n");
    QSignalSpy failed(m_saving.get(), &ConsoleSaving::failed);
    QTemporaryDir dir;
    // The folder does not exist, so the file cannot be created. The failure must be told once,
    // with the path and the system's reason, before saveTo() returns.
    const QString path = dir.filePath(QStringLiteral("missing/console.txt"));
    m_saving->saveTo(path);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("%1 cannot be written: No such file or directory.").arg(path));
    QCOMPARE(receivedLines(*m_console), QList<QByteArray>{"kept"});
}

void tst_ConsoleView::findsALineFarUp() {
    receive(*m_console, "the Needle is here\r\n");
    // "line k" now stands at n + 1 + k, one further on because of the needle's line in front.
    fill(*m_console, 100'000);
    QTRY_VERIFY(m_console->endShown());
    QTest::keyClick(m_console, Qt::Key_F, Qt::ControlModifier);
    QLineEdit& field = m_console->findField();
    QVERIFY(field.isVisible());
    QVERIFY(field.hasFocus());
    QCOMPARE(field.accessibleName(), QStringLiteral("Find"));
    QTest::keyClicks(&field, QStringLiteral("NEEDLE"));
    QTest::keyClick(&field, Qt::Key_Return);
    const qint64 n = m_console->lines().first();
    QCOMPARE(m_console->selectedText(), QStringLiteral("Needle"));
    // "Needle" begins at index 4, after "the ", and is found although the field holds capitals.
    QCOMPARE(m_console->selection()->first, (TextPosition{n, 4}));
    QVERIFY(inSight(*m_console, {n, 4}));

    // The next match after the last line: back to the first, the only one.
    QTest::keyClick(&field, Qt::Key_F3);
    QCOMPARE(m_console->selection()->first, (TextPosition{n, 4}));
    // Back from the first line: around to the last match, "line 99999" itself.
    field.setText(QStringLiteral("line 9999"));
    QTest::keyClick(&field, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(m_console->selectedText(), QStringLiteral("line 9999"));
    QCOMPARE(m_console->selection()->first.line, n + 1 + 99999);
    QTest::keyClick(&field, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(m_console->selection()->first.line, n + 1 + 99998);
    field.setText(QStringLiteral("line 12345"));
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(m_console->selection()->first.line, n + 1 + 12345);
    QVERIFY(inSight(*m_console, m_console->selection()->first));

    field.setText(QStringLiteral("nowhere"));
    QTest::keyClick(&field, Qt::Key_Return);
    // A search without a match leaves the selection on the last one found.
    QCOMPARE(m_console->selection()->first.line, n + 1 + 12345);
    QTest::keyClick(&field, Qt::Key_Escape);
    QVERIFY(!field.isVisible());
    QVERIFY(m_console->hasFocus());
}

// Found, the field's text is in the console's own text colour, which a dark
// palette makes light; not found, it is red.
void tst_ConsoleView::findFieldTextInThePaletteColours() {
    // White text on black differs both from the red of a failed search and from the usual dark
    // text, so the last check shows that the colour comes from this palette.
    QPalette dark = m_console->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    m_console->setPalette(dark);
    receive(*m_console, "here\r\n");
    QTest::keyClick(m_console, Qt::Key_F, Qt::ControlModifier);
    QLineEdit& field = m_console->findField();
    const auto textColour = [&] { return field.palette().color(QPalette::Text); };
    QTest::keyClicks(&field, QStringLiteral("nowhere"));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(textColour(), QColor(Qt::red));
    field.setText(QStringLiteral("here"));
    QTest::keyClick(&field, Qt::Key_Return);
    QCOMPARE(textColour(), QColor(Qt::white));
}

void tst_ConsoleView::oldestLinesDropped() {
    fill(*m_console, ConsoleView::scrollbackLines + 1);
    const QList<QByteArray> lines = receivedLines(*m_console);
    QCOMPARE(lines.size(), ConsoleView::scrollbackLines);
    QCOMPARE(lines.first(), numbered(1).chopped(2));
    QCOMPARE(lines.last(), numbered(ConsoleView::scrollbackLines).chopped(2));
    QTRY_VERIFY(m_console->endShown());
}

// At the top of a full console, a selection being dragged from its first line
// keeps the view there while lines come; the first line shown goes with the
// next one, and the view must not paint a line that is gone.
void tst_ConsoleView::topStaysInTheTextAsTheOldestGo() {
    fill(*m_console, ConsoleView::scrollbackLines);
    QTRY_VERIFY(m_console->endShown());
    QTest::keyClick(m_console, Qt::Key_Home, Qt::ControlModifier);
    const qint64 first = m_console->lines().first();
    QCOMPARE(m_console->top(), (TextPosition{first, 0}));
    // Worked out while the first line is still there, as its cell cannot be asked for once the
    // line has been dropped.
    const QPoint start = centre(*m_console, {first, 0});
    sendMouse(m_console->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton,
              Qt::LeftButton);
    receive(*m_console, "one more\r\n");
    QTest::qWait(2 * int(ConsoleView::frameTime.count()));
    QCOMPARE(m_console->lines().first(), first + 1);
    // The top named the line just dropped, so it has to move on to the new first line even though
    // the drag holds the view in place.
    QCOMPARE(m_console->top(), (TextPosition{first + 1, 0}));
    // repaint() paints before it returns, so painting from a dropped line would show up here and
    // not in some later test.
    m_console->viewport()->repaint();
    QVERIFY(inSight(*m_console, {first + 1, 0}));
    sendMouse(m_console->viewport(), QEvent::MouseButtonRelease, start, Qt::LeftButton,
              Qt::NoButton);
}

void tst_ConsoleView::accessibleText() {
    receive(*m_console, "first\r\nsecond\r\nlast\r\n");
    QAccessibleInterface* console = QAccessible::queryAccessibleInterface(m_console);
    QVERIFY(console);
    QCOMPARE(console->role(), QAccessible::EditableText);
    QCOMPARE(console->text(QAccessible::Name), QStringLiteral("Console"));
    QVERIFY(console->state().multiLine);
    QAccessibleTextInterface* text = console->textInterface();
    QVERIFY(text);
    // "first", "second" and "last" with a line break each are 6 + 7 + 5 = 18 characters. "second"
    // thus fills offsets 6 to 11, and its line ends before 13 with the break counted in.
    QCOMPARE(text->characterCount(), 18);
    QCOMPARE(text->cursorPosition(), 18);
    QCOMPARE(text->text(6, 12), QStringLiteral("second"));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(8, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("second\n"));
    QCOMPARE(start, 6);
    QCOMPARE(end, 13);
    QCOMPARE(text->textBeforeOffset(8, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("first\n"));
    QCOMPARE(text->textAfterOffset(8, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("last\n"));
    QCOMPARE(text->textAtOffset(15, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("last"));
    QCOMPARE(text->textAtOffset(1, QAccessible::CharBoundary, &start, &end), QStringLiteral("i"));
    // The name and the text interface carry what a reader needs; the value stays empty and does
    // not repeat the text.
    QCOMPARE(console->text(QAccessible::Value), QString());
    text->setSelection(0, 6, 12);
    QCOMPARE(m_console->selectedText(), QStringLiteral("second"));
    int from = -1;
    int to = -1;
    text->selection(0, &from, &to);
    QCOMPARE(from, 6);
    QCOMPARE(to, 12);
    const QRect cell = text->characterRect(6);
    QVERIFY(!cell.isEmpty());
    // The rectangle and the point use the same coordinates, so the middle of a character's cell
    // must lead back to its offset.
    QCOMPARE(text->offsetAtPoint(cell.center()), 6);

    // The times shown are in the text a reader reads.
    m_console->showForm({true, false});
    // Each of the three lines gains 13 characters, 12 of time and a blank, while the empty open
    // line gains none: 18 + 39 = 57.
    QCOMPARE(text->characterCount(), 18 + 3 * 13);
    // The first line now takes 13 + 6 = 19 characters, so the second starts at 19 and its own text
    // at 32. Offset 34 lies in "second", and cutting the 12 characters of time leaves the blank in
    // front.
    QCOMPARE(
        text->textAtOffset(13 + 6 + 13 + 2, QAccessible::LineBoundary, &start, &end).sliced(12),
        QStringLiteral(" second\n"));
    QCOMPARE(start, 19);
}

QTEST_MAIN(tst_ConsoleView)
#include "tst_consoleview.moc"
