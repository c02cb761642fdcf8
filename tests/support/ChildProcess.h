#pragma once

class QProcess;

// The process that `process` starts gets SIGTERM when this one ends, however it
// ends: a test or benchmark stopped by a signal leaves no simulator behind.
void endWithThisProcess(QProcess& process);
