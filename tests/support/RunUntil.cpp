/*
 * Nests an event loop that a repeating timer quits once the condition holds and a single shot
 * quits at the deadline.
 */
#include "RunUntil.h"

#include <QEventLoop>
#include <QTimer>

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
              std::chrono::milliseconds period) {
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start(period);
    loop.exec();
    // Asked again, since the deadline may have ended the loop between two looks.
    return condition();
}

void runFor(std::chrono::milliseconds time) {
    runUntil([] { return false; }, time);
}
