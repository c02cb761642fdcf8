/*
 * Counts this process's descriptors by listing /proc/self/fd and testing the target of each link
 * with the caller's predicate.
 */
#include "OpenDescriptors.h"

#include <QDir>

#include <functional>

namespace {

int countDescriptors(const std::function<bool(const QString& target)>& matches) {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System lets device files and links without an existing target into the listing.
    for (const QFileInfo& fd :
         fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += matches(fd.symLinkTarget());
    return count;
}

} // namespace

int openDeviceDescriptors() {
    return countDescriptors([](const QString& target) { return target.startsWith(u"/dev/"); });
}

int openDescriptors(const QString& path) {
    return countDescriptors([&](const QString& target) { return target == path; });
}
