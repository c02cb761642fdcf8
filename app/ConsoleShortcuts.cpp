/*
 * Gives a widget actions that call the console's slots on the platform's standard Find and Save
 * keys.
 */
#include "app/ConsoleShortcuts.h"

#include "terminal/widgets/ConsoleView.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace {

template <typename Slot>
void addShortcut(QWidget& from, QKeySequence::StandardKey key, ConsoleView& console, Slot slot) {
    auto* action = new QAction(&from);
    action->setShortcuts(key);
    // The action answers only while `from` itself has the focus, so it does not compete with the
    // same keys in other widgets.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, &console, slot);
    from.addAction(action);
}

} // namespace

void addConsoleShortcuts(QWidget& from, ConsoleView& console) {
    addShortcut(from, QKeySequence::Find, console, &ConsoleView::showFind);
    addShortcut(from, QKeySequence::Save, console, &ConsoleView::saveAs);
}
