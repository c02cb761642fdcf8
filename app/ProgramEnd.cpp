/*
 * Leaves through _Exit, which skips destructors and stdio buffers, hence the flush first.
 */
#include "app/ProgramEnd.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

void endNowIfWorkRemains(int exitCode) {
    if (QThreadPool::globalInstance()->activeThreadCount() == 0)
        return;
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
