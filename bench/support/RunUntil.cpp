/*
 * A nested event loop runs while a 10 ms timer evaluates the condition; success or expiry quits
 * the loop, and one last evaluation gives the answer.
 */
#include "RunUntil.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done())
        return true;
    constexpr std::chrono::milliseconds lookEvery{10};
    const QDeadlineTimer deadline(timeout);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    look.start(lookEvery);
    loop.exec();
    return done();
}
