#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>

class QAction;
class QMenu;

// Qt hands no menu entry's tooltip to a screen reader, so entries that differ
// only by their tooltip (the ports: "COM1", "COM2") would sound alike. The
// entries of a menu that shows its tooltips carry them as their accessible
// description; otherwise they are told as Qt tells any menu entry.
class MenuEntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuEntryAccessible(QAction* action, QMenu* menu);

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
    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
};

// For QAccessible::installFactory: the interface above for the entries of a
// menu that shows its tooltips, nothing for any other object.
[[nodiscard]] QAccessibleInterface* menuEntryAccessible(const QString& className, QObject* object);
