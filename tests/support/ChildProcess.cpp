/*
 * Sets a prctl that runs in the child, so call before start().
 */
#include "ChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

void endWithThisProcess(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
