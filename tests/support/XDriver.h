#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

// The real program's window under an X server, worked with xdotool as a
// user works it with the mouse and the keys. Places are in the client area,
// whose top holds the menu bar.
class XDriver final {
public:
    // Waits for a visible window of the program's class; false when none came.
    [[nodiscard]] bool findWindow();
    void click(QPoint place);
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
    QPoint m_origin;
};
