/*
 * Pins the calling thread to the first CPUs it may use and keeps the others in outsidePinned,
 * where the caller's thread or another process's tasks can then be placed. Pinning comes first:
 * before it the set is empty and both placements do nothing.
 */
#include "CorePlacement.h"

#include <QDir>
#include <QStringList>

#include <sched.h>
#include <unistd.h>

namespace {
cpu_set_t outsidePinned;
} // namespace

std::optional<QString> pinToCores(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < count)
        return std::nullopt;
    outsidePinned = allowed;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    QStringList names;
    for (int cpu = 0; cpu < CPU_SETSIZE && names.size() < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            names << QString::number(cpu);
        }
    }
    if (::sched_setaffinity(0, sizeof chosen, &chosen) != 0)
        return std::nullopt;
    // The chosen CPUs are all among the allowed, so the exclusive or takes them out: 0 to 3
    // without 0 and 1 leaves 2 and 3.
    CPU_XOR(&outsidePinned, &outsidePinned, &chosen);
    return QStringLiteral("CPUs %1 of %2")
        .arg(names.join(QLatin1Char(',')))
        .arg(::sysconf(_SC_NPROCESSORS_ONLN));
}

void placeOutsidePinnedCores() {
    if (CPU_COUNT(&outsidePinned) > 0)
        ::sched_setaffinity(0, sizeof outsidePinned, &outsidePinned);
}

void placeOutsidePinnedCores(qint64 pid) {
    if (CPU_COUNT(&outsidePinned) == 0)
        return;
    // Linux keeps affinity per thread, so each task is set by itself.
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks)
        ::sched_setaffinity(pid_t(task.toLongLong()), sizeof outsidePinned, &outsidePinned);
}
