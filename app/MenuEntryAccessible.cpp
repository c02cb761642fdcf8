/*
 * Gives a screen reader one menu entry, built around an action rather than around a menu. What
 * depends on a menu (validity, window, parent, place, state, description) goes through menu(),
 * which looks the menu up anew at each call, so no answer rests on a menu that has since been
 * deleted. The action is held weakly, and the methods cope with its being gone. Qt reaches the
 * class through the factory function at the end, which turns down objects that are no plain menu
 * entry.
 */
#include "app/MenuEntryAccessible.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// The menus that hold `action` as an entry.
QList<QMenu*> menusOf(const QAction& action) {
    QList<QMenu*> menus;
    // An action may also sit in tool bars or other widgets, so the cast keeps the menus alone.
    for (QObject* holder : action.associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            menus.append(menu);
    return menus;
}

} // namespace

MenuEntryAccessible::MenuEntryAccessible(QAction* action)
    : m_action(action) {}

QMenu* MenuEntryAccessible::menu() const {
    if (!m_action)
        return nullptr;
    const QList<QMenu*> menus = menusOf(*m_action);
    // The same action can be in several menus at once; the place and focus that matter are those
    // of the menu on the screen.
    const auto open = std::ranges::find_if(menus, &QWidget::isVisible);
    if (open != menus.end())
        return *open;
    return menus.isEmpty() ? nullptr : menus.first();
}

// Validity can come back: an action taken out of its last menu is invalid until another menu holds
// it.
bool MenuEntryAccessible::isValid() const { return menu() != nullptr; }

QObject* MenuEntryAccessible::object() const { return m_action; }

QWindow* MenuEntryAccessible::window() const {
    QMenu* holder = menu();
    return holder ? holder->window()->windowHandle() : nullptr;
}

QAccessibleInterface* MenuEntryAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface* MenuEntryAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(menu());
}

QAccessibleInterface* MenuEntryAccessible::child(int) const { return nullptr; }

int MenuEntryAccessible::childCount() const { return 0; }

int MenuEntryAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }

QString MenuEntryAccessible::text(QAccessible::Text t) const {
    if (!m_action)
        return {};
    QString caption = m_action->text();
    // The mnemonic mark is for the eye: "&Paste" is read as "Paste".
    caption.remove(QLatin1Char('&'));
    switch (t) {
    case QAccessible::Name:
        return caption;
    case QAccessible::Description: {
        const QMenu* holder = menu();
        if (!holder || !holder->toolTipsVisible())
            return {};
        // An entry without a tooltip of its own reports its caption as one.
        return m_action->toolTip() == caption ? QString() : m_action->toolTip();
    }
    case QAccessible::Accelerator:
        return m_action->shortcut().toString(QKeySequence::NativeText);
    default:
        return {};
    }
}

void MenuEntryAccessible::setText(QAccessible::Text, const QString&) {}

QRect MenuEntryAccessible::rect() const {
    QMenu* holder = menu();
    if (!holder)
        return {};
    // The geometry is in the menu's coordinates, while accessibility wants the screen's. With the
    // menu's corner at (100, 200), an entry at (0, 24) is reported at (100, 224), its size
    // unchanged.
    const QRect place = holder->actionGeometry(m_action);
    return {holder->mapToGlobal(place.topLeft()), place.size()};
}

// A separator is no entry: a screen reader passes it over, as a sighted user does.
QAccessible::Role MenuEntryAccessible::role() const {
    return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuEntryAccessible::state() const {
    QAccessible::State state;
    // A menu found also means that the action is alive, so m_action needs no check of its own
    // below.
    const QMenu* holder = menu();
    if (!holder)
        return state;
    state.invisible = !holder->isVisible() || !m_action->isVisible();
    state.disabled = !m_action->isEnabled();
    state.checkable = m_action->isCheckable();
    state.checked = m_action->isChecked();
    state.focused = holder->activeAction() == m_action;
    state.focusable = true;
    return state;
}

void* MenuEntryAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the action interface is the second base and lies at another address than
    // the object's start, which a void pointer could not put right later.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList MenuEntryAccessible::actionNames() const { return {pressAction()}; }

void MenuEntryAccessible::doAction(const QString& actionName) {
    if (m_action && m_action->isEnabled() && actionName == pressAction())
        m_action->trigger();
}

QStringList MenuEntryAccessible::keyBindingsForAction(const QString&) const { return {}; }

QAccessibleInterface* menuEntryAccessible(const QString& className, QObject* object) {
    // Qt asks by class name, and the match is what allows the static cast below. Null leaves the
    // object to other factories.
    if (className != u"QAction")
        return nullptr;
    auto* action = static_cast<QAction*>(object);
    // A menu's own action, its title in the menu bar or in a menu, is left to Qt,
    // which shows the submenu below it.
    if (action->menu() || menusOf(*action).isEmpty())
        return nullptr;
    return new MenuEntryAccessible(action);
}
