#include "support/PtyStranger.h"

#include <QDeadlineTimer>
#include <QFile>

#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <vector>

namespace {

// Ptys the test opens before it expects its number back: the kernel gives out
// the lowest free one, and other processes open and close theirs meanwhile.
constexpr int tries = 64;

bool isAfter(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The kernel stamps a new pty by its coarse clock, which moves a few
// milliseconds at a time: a pty opened in the same tick as the link was made
// would share its timestamp, and so count as made before it.
bool waitPastTheLink(const QString& link) {
    struct stat made {};
    if (::lstat(QFile::encodeName(link).constData(), &made) != 0)
        return false;
    const QDeadlineTimer limit(std::chrono::seconds(1));
    timespec now{};
    while (!limit.hasExpired()) {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (isAfter(now, made.st_ctim))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<Pty> ptyTakingOver(const QString& slavePath, const QString& link) {
    if (!waitPastTheLink(link))
        return nullptr;
    std::vector<std::unique_ptr<Pty>> others;
    for (int i = 0; i < tries; ++i) {
        auto pty = std::make_unique<Pty>();
        if (pty->slavePath() == slavePath)
            return pty;
        others.push_back(std::move(pty));
    }
    return nullptr;
}

std::unique_ptr<Pty> strangerBehindNewLink(const QString& link) {
    QString slavePath;
    {
        const Pty own;
        slavePath = own.slavePath();
        if (!QFile::link(slavePath, link))
            return nullptr;
    }
    return ptyTakingOver(slavePath, link);
}
