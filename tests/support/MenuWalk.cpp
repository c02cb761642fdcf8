/*
 * Compares what a menu offers with what a screen reader hears. The captions of the entries that
 * can be chosen are collected first, and their number sets how many Down presses are sent while a
 * listener records focus changes. The focus events are then filtered down to menu items, in the
 * order heard.
 */
#include "support/MenuWalk.h"

#include "support/AtspiQuery.h"
#include "support/RunUntil.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// For each key's focus event to reach the reader, and its name to be asked for
// while the entry is still there.
constexpr auto keyGap = 100ms;

} // namespace

MenuWalk walkWithDown(QMenu& menu) {
    MenuWalk walk;
    for (const QAction* action : menu.actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            walk.entries << action->text().remove(QLatin1Char('&'));
    AtspiListener reader(atspiFocusChanges);
    if (!reader.start()) {
        walk.failure = QStringLiteral("the listener did not start");
        return walk;
    }
    runFor(keyGap);
    // Turns null if a key press destroys the menu, which ends the walk and skips the Escape.
    const QPointer<QMenu> open(&menu);
    for (qsizetype step = 0; step < walk.entries.size() && open; ++step) {
        QTest::keyClick(open, Qt::Key_Down);
        runFor(keyGap);
    }
    runFor(3 * keyGap);
    if (open)
        QTest::keyClick(open, Qt::Key_Escape);
    for (const QJsonObject& event : reader.heard())
        if (event[u"start"].toInt() == 1 && event[u"role"].toString() == u"menu item")
            walk.announced << event[u"name"].toString();
    return walk;
}
