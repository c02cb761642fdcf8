/*
 * Presents one entry of a QMenu to assistive technology as a childless node below its menu. The
 * factory at the end decides for each QAction whether such a node is made, and a null answer
 * declines the action. The node caches nothing: caption, tooltip, place and state are read from
 * the action and the menu at each call. Both are held by guarded pointers, so either may be
 * destroyed before the node, and the queries then give empty or default answers.
 */
#include "app/MenuEntryAccessible.h"

#include <QAction>
#include <QMenu>

MenuEntryAccessible::MenuEntryAccessible(QAction* action, QMenu* menu)
    : m_action(action)
    , m_menu(menu) {}

bool MenuEntryAccessible::isValid() const { return m_action && m_menu; }

QObject* MenuEntryAccessible::object() const { return m_action; }

QWindow* MenuEntryAccessible::window() const {
    // A menu is a window of its own; its handle is null until a native window has been created for
    // it.
    return m_menu ? m_menu->window()->windowHandle() : nullptr;
}

QAccessibleInterface* MenuEntryAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface* MenuEntryAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(m_menu);
}

QAccessibleInterface* MenuEntryAccessible::child(int) const { return nullptr; }

int MenuEntryAccessible::childCount() const { return 0; }

int MenuEntryAccessible::indexOfChild(const QAccessibleInterface*) const { return -1; }

QString MenuEntryAccessible::text(QAccessible::Text t) const {
    if (!m_action)
        return {};
    // The ampersand marks the mnemonic and is not to be spoken: "&COM1" is read as "COM1".
    QString caption = m_action->text();
    caption.remove(QLatin1Char('&'));
    switch (t) {
    case QAccessible::Name:
        return caption;
    case QAccessible::Description:
        // An entry without a tooltip of its own reports its caption as one.
        return m_action->toolTip() == caption ? QString() : m_action->toolTip();
    default:
        return {};
    }
}

void MenuEntryAccessible::setText(QAccessible::Text, const QString&) {}

QRect MenuEntryAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect place = m_menu->actionGeometry(m_action);
    // actionGeometry counts from the menu's corner, while accessibility clients expect screen
    // coordinates.
    return {m_menu->mapToGlobal(place.topLeft()), place.size()};
}

// A separator is no entry: a screen reader passes it over, as a sighted user does.
QAccessible::Role MenuEntryAccessible::role() const {
    return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuEntryAccessible::state() const {
    QAccessible::State state;
    if (!isValid())
        return state;
    // An entry of a closed menu is reported invisible even if its action is visible.
    state.invisible = !m_menu->isVisible() || !m_action->isVisible();
    state.disabled = !m_action->isEnabled();
    state.checkable = m_action->isCheckable();
    state.checked = m_action->isChecked();
    state.focused = m_menu->activeAction() == m_action;
    state.focusable = true;
    return state;
}

void* MenuEntryAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the action interface is the second base, so its address differs from this,
    // and a void pointer could not be adjusted later.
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
    if (className != u"QAction")
        return nullptr;
    // The name test above is what makes this static_cast valid.
    auto* action = static_cast<QAction*>(object);
    auto* menu = qobject_cast<QMenu*>(action->parent());
    // A menu's own action, its title in the menu bar, is its child but not one of its entries.
    if (!menu || !menu->toolTipsVisible() || !menu->actions().contains(action))
        return nullptr;
    return new MenuEntryAccessible(action, menu);
}
