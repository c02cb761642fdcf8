#include "serial/VirtualPortLink.h"

#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A pty's slave, /dev/pts/N, by its device number: the kernel numbers them
// from major 136 on, over 8 majors (UNIX98_PTY_SLAVE_MAJOR, UNIX98_PTY_MAJOR_COUNT).
// Nothing else answers as a device: /dev/ptmx would open a new pty with no one
// at its other end, /dev/null or /dev/zero would swallow every byte.
bool isPtySlave(dev_t device) {
    constexpr unsigned firstMajor = 136;
    constexpr unsigned majorCount = 8;
    return major(device) >= firstMajor && major(device) < firstMajor + majorCount;
}

bool isNewer(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

VirtualPortLink virtualPortLink(const struct stat& link, const struct stat& target, uid_t user) {
    if (!S_ISLNK(link.st_mode) || !S_ISCHR(target.st_mode) || !isPtySlave(target.st_rdev)
        || target.st_uid != user)
        return VirtualPortLink::NoDevice;
    return isNewer(target.st_ctim, link.st_ctim) ? VirtualPortLink::Stale : VirtualPortLink::Live;
}

VirtualPortLink virtualPortLink(const QByteArray& path) {
    struct stat link {};
    struct stat target {};
    if (::lstat(path.constData(), &link) != 0 || ::stat(path.constData(), &target) != 0)
        return VirtualPortLink::NoDevice;
    return virtualPortLink(link, target, ::getuid());
}
