#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>

class QAction;
class QMenu;

// A menu entry as a screen reader gets it, in place of Qt's own, for two reasons.
// Qt keeps one accessible interface an action, made for the first menu that
// showed it and dead once that menu is deleted; an action kept longer than its
// menu (the console's Timestamps, a popup made afresh at each opening) was then
// never announced again. This one belongs to the action and finds, each time
// it is asked, the menu that shows the action now.
// And Qt hands no entry's tooltip to a screen reader, so entries that differ
// only by their tooltip (the ports: "COM1", "COM2") would sound alike: in a
// menu that shows its tooltips, an entry carries its tooltip as its
// accessible description.
class MenuEntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuEntryAccessible(QAction* action);

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] QObject* object() const override;
    [[nodiscard]] QWindow* window() const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* parent() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    [[nodiscard]] QRect rect() const override;
    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override;

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    // The open menu that holds the action, else any that holds it; null when none does.
    [[nodiscard]] QMenu* menu() const;

    QPointer<QAction> m_action;
};

// For QAccessible::installFactory: the interface above for an action that is
// an entry of a menu (not one that opens a submenu), nothing for any other object.
[[nodiscard]] QAccessibleInterface* menuEntryAccessible(const QString& className, QObject* object);
