#include "HeapUse.h"

#include <malloc.h>

// Large blocks are mapped on their own, outside the arena that uordblks counts.
qint64 heapBytesInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}
