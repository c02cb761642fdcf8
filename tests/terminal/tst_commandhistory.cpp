/*
 * Checks the history of sent commands by playing the up and down keys against it. play() acts as
 * the entry: it keeps the current text, hands it to older() or newer() at each key, and takes over
 * the text that comes back. The rows of walk_data() are such scripts, and a last test fills the
 * history past its capacity.
 */
#include "terminal/CommandHistory.h"

#include <QtTest>

namespace {

// Plays steps on an entry with a history: "send X" sends X from the entry
// (and empties it), "type X" makes the entry read X, "up" and "down" are the
// keys. Gives what the entry reads after each key.
QStringList play(CommandHistory& history, const QStringList& steps) {
    QString entry;
    QStringList shown;
    for (const QString& step : steps) {
        if (step.startsWith(u"send ")) {
            // Both "send " and "type " are five characters long. "send " alone therefore adds an
            // empty line, and "send  " adds a single blank.
            history.add(step.sliced(5));
            entry.clear();
        } else if (step.startsWith(u"type ")) {
            entry = step.sliced(5);
        } else {
            // The history is given the text now in the entry, which lets it keep a draft or a
            // changed line. No value back means there is nowhere further to go, and the entry
            // stays as it is. A step that is not "up" counts as "down".
            const auto text = step == u"up" ? history.older(entry) : history.newer(entry);
            if (text)
                entry = *text;
            // Added even when the key changed nothing, so the expected list has one item for each
            // key.
            shown.append(entry);
        }
    }
    return shown;
}

} // namespace

class tst_CommandHistory final : public QObject {
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void keepsTheNewestThousand();
};

void tst_CommandHistory::walk_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("nothing sent: the keys change nothing")
        << QStringList{"type abc", "up", "down"} << QStringList{"abc", "abc"};
    QTest::newRow("newest first, and no further than the oldest")
        << QStringList{"send one", "send two", "send three", "up", "up", "up", "up"}
        << QStringList{"three", "two", "one", "one"};
    // From the draft "dra", two ups give two and one, the first down gives two, and the next
    // brings the draft back. The last down has nowhere to go.
    QTest::newRow("down past the newest gives back the line being typed")
        << QStringList{"send one", "send two", "type dra", "up", "up", "down", "down", "down"}
        << QStringList{"two", "one", "two", "dra", "dra"};
    QTest::newRow("an empty entry comes back empty")
        << QStringList{"send one", "up", "down"} << QStringList{"one", ""};
    // "one" is changed to "one!" before moving on to two; going up again finds the change.
    QTest::newRow("a recalled line changed is kept while walking")
        << QStringList{"send one", "send two", "up", "up", "type one!", "down", "up"}
        << QStringList{"two", "one", "two", "one!"};
    // "two!" was typed over a recalled line but never sent. Once "other" is sent, the walk starts
    // afresh and shows two as it was first sent.
    QTest::newRow("sending ends the walk and forgets its changes")
        << QStringList{"send one",   "send two", "up", "type two!", "up",
                       "send other", "up",       "up", "up"}
        << QStringList{"two", "one", "other", "two", "one"};
    // The history now holds one, two, one: the older copy stays in its place, and the walk meets
    // both.
    QTest::newRow("a recalled line sent again is the newest")
        << QStringList{"send one", "send two", "up", "up", "send one", "up", "up", "up"}
        << QStringList{"two", "one", "one", "two", "one"};
    QTest::newRow("repeats in a row are stored once")
        << QStringList{"send one", "send two", "send two", "send two", "up", "up", "up"}
        << QStringList{"two", "one", "one"};
    QTest::newRow("empty lines are never stored")
        << QStringList{"send one", "send ", "send ", "up", "up"} << QStringList{"one", "one"};
    QTest::newRow("blanks are a line")
        << QStringList{"send one", "send  ", "up", "up"} << QStringList{" ", "one"};
    QTest::newRow("a line repeated later is stored again")
        << QStringList{"send one", "send two", "send one", "up", "up", "up"}
        << QStringList{"one", "two", "one"};
}

void tst_CommandHistory::walk() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    CommandHistory history;
    QCOMPARE(play(history, steps), shown);
}

void tst_CommandHistory::keepsTheNewestThousand() {
    CommandHistory history;
    // The loop includes capacity itself, so one line too many is added and "0" has to go. The
    // numbers all differ, so none is left out as a repeat.
    for (int i = 0; i <= CommandHistory::capacity; ++i)
        history.add(QString::number(i));
    QCOMPARE(history.size(), CommandHistory::capacity);

    QString entry;
    int steps = 0;
    // Ends when older() gives no value, which happens at the oldest line; steps then counts the
    // lines that can be reached.
    while (const auto older = history.older(entry)) {
        entry = *older;
        ++steps;
    }
    QCOMPARE(steps, CommandHistory::capacity);
    QCOMPARE(entry, QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(tst_CommandHistory)
#include "tst_commandhistory.moc"
