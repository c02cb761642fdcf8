#pragma once

#include <QtGlobal>

#include <chrono>

// What this process has used so far, as the kernel counts it; the allocator's
// count, which the tests use too, is heapBytesInUse (support/HeapUse.h).

// CPU time of all threads, user and system.
[[nodiscard]] std::chrono::duration<double> processCpuTime();
// CPU time of the calling thread: what its own work cost, however busy the machine.
[[nodiscard]] std::chrono::duration<double> threadCpuTime();
// Time the calling thread was ready to run but waited for a CPU, as the
// scheduler counts it: what other processes took from it.
[[nodiscard]] std::chrono::duration<double> threadRunQueueWait();
// Times the calling thread went to sleep of its own accord: waits for input.
[[nodiscard]] qint64 threadSleeps();
// Resident memory, in bytes.
[[nodiscard]] qint64 residentBytes();
// The most resident memory the process has had at once, in bytes.
[[nodiscard]] qint64 peakResidentBytes();

constexpr double mebibyte = 1024.0 * 1024.0;
