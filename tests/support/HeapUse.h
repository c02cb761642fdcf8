#pragma once

#include <QtGlobal>

// Bytes the allocator has handed out and not had back.
[[nodiscard]] qint64 heapBytesInUse();
