/*
 * Reads usage counters from kernel clocks, getrusage and /proc; a /proc file that cannot be opened
 * gives zero.
 */
#include "Usage.h"

#include <QFile>

#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {
std::chrono::duration<double> cpuTime(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
} // namespace

std::chrono::duration<double> processCpuTime() { return cpuTime(CLOCK_PROCESS_CPUTIME_ID); }

std::chrono::duration<double> threadCpuTime() { return cpuTime(CLOCK_THREAD_CPUTIME_ID); }

std::chrono::duration<double> threadRunQueueWait() {
    QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!schedstat.open(QIODevice::ReadOnly))
        return {};
    // The second field is the run-queue wait in nanoseconds; the first is time spent on the CPU.
    const QList<QByteArray> fields = schedstat.readAll().split(' ');
    return std::chrono::nanoseconds(fields.size() > 1 ? fields[1].toLongLong() : 0);
}

qint64 threadSleeps() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_nvcsw);
}

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field is resident pages, not bytes: 2,560 pages of 4,096 bytes give 10,485,760.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

qint64 peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kibibytes, so 10,240 becomes 10,485,760 bytes.
    return qint64(usage.ru_maxrss) * 1024;
}
