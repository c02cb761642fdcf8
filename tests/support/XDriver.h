#pragma once

#include <QString>
#include <QStringList>

// The real program's window under an X server of the test's own (an
// AtspiSession's), worked with xdotool as a user works it with the mouse and
// the keys. A click lands where the accessibility tree puts the control on the
// screen, so that neither a window manager's frame nor a font moves it.
class XDriver final {
public:
    // Waits for a visible window of the program's class, started as the
    // process `pid`; false when none came.
    [[nodiscard]] bool findWindow(qint64 pid);
    // Clicks the middle of the control at `path` of accessible names (as
    // AtspiRequest's) whose role is `role`; false when the tree has no such
    // control on the screen.
    [[nodiscard]] bool click(const QStringList& path, const QString& role);
    // Gives the window the keyboard, as a window manager gives it to a new window.
    void focusWindow();
    void keys(const QStringList& keys);
    // One key, returning as soon as it is sent: for timing what it starts.
    void key(const QString& key);
    void type(const QString& text);
    // Puts the keyboard on the window titled `title` (a message box), as a
    // click on it would; false when there is none.
    [[nodiscard]] bool focusWindowTitled(const QString& title);

private:
    [[nodiscard]] static QString ask(const QStringList& arguments);
    static void act(const QStringList& arguments);

    QString m_window;
    qint64 m_pid = 0;
};
