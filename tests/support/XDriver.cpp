/*
 * Drives a window of another process by running xdotool once for each query or action.
 * findWindow() has to succeed first, because it stores the window id that focusWindow() uses and
 * the process id that click() passes to the accessibility query. Keys and text go to whatever has
 * the keyboard focus, so a focus call comes before them.
 */
#include "XDriver.h"

#include "AtspiQuery.h"

#include <QProcess>
#include <QThread>

namespace {

// What the X server and the window need to take one action in.
constexpr unsigned long settleMs = 300;

} // namespace

// After 15 seconds the wait gives up and whatever was printed so far is returned, so a search that
// never matches ends as an empty answer.
QString XDriver::ask(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(15000);
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
}

void XDriver::act(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

bool XDriver::findWindow(qint64 pid) {
    const QStringList windows =
        ask({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--class"), QStringLiteral("^glcdterm$")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (windows.isEmpty())
        return false;
    m_window = windows.first();
    m_pid = pid;
    return true;
}

bool XDriver::click(const QStringList& path, const QString& role) {
    const AtspiAnswer control = askAtspi({.path = path, .role = role, .pid = m_pid});
    const QRect place = control.extents();
    if (!control.error.isEmpty() || place.isEmpty())
        return false;
    // For a control at (100, 50) sized 80 by 20, QRect's integer centre is (139, 59).
    const QPoint middle = place.center();
    act({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(settleMs);
    return true;
}

void XDriver::focusWindow() {
    act({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
}

void XDriver::key(const QString& key) { act({QStringLiteral("key"), key}); }

void XDriver::keys(const QStringList& keys) {
    for (const QString& each : keys) {
        key(each);
        // A third of the settling time, 100 ms, follows each key, the last included; key() alone
        // has no pause.
        QThread::msleep(settleMs / 3);
    }
}

void XDriver::type(const QString& text) {
    act({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

bool XDriver::focusWindowTitled(const QString& title) {
    // The title becomes part of an anchored regular expression: "Error" does not match "Error 2",
    // but characters such as "." or "(" act as pattern syntax. Without --sync the search does not
    // wait for a window to appear.
    const QStringList windows = ask({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (windows.isEmpty())
        return false;
    act({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.last()});
    QThread::msleep(settleMs);
    return true;
}
