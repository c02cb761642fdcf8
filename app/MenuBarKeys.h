#pragma once

#include <QObject>

class QMenuBar;

// F10, or Alt pressed and let go with nothing between, opens the menu bar
// from the keyboard, as on the desktop the window's layout comes from: the
// first menu drops down with its first entry chosen, and the arrows, Enter
// and Escape go on from there as in any open menu. The same keys again close
// it. The keys count only where the bar's window has the keyboard; a dialog
// keeps them.
class MenuBarKeys final : public QObject {
    Q_OBJECT
public:
    explicit MenuBarKeys(QMenuBar& bar);

protected:
    // Watches the whole application: a key that the focused control takes for
    // itself (Alt+M typed into the entry) still spoils a lone Alt.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key was for the bar: it opened or closed a menu.
    bool toggle(QObject* watched);
    void openFirstMenu();

    QMenuBar& m_bar;
    bool m_altAlone = false;
};
