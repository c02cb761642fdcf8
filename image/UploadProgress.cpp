/*
 * Turns command counts and the line's speed into the time, percentage and text of an upload's
 * progress.
 */
#include "image/UploadProgress.h"

#include "terminal/Protocol.h"

#include <algorithm>
#include <cmath>

double uploadSecondsLeft(int sent, int total, double lineBytesPerSecond) {
    // Measured once; every command is counted as this long.
    static const qint64 commandSize = pixelCommand(0, 0).size();
    return double(std::max(0, total - sent)) * double(commandSize) / lineBytesPerSecond;
}

int uploadPercent(int sent, int total) {
    if (total <= 0)
        return 100;
    // Widened before multiplying, as sent * 100 can overflow an int.
    return int(qint64(std::clamp(sent, 0, total)) * 100 / total);
}

QString timeLeftText(double secondsLeft) {
    const int seconds = int(std::ceil(std::max(0.0, secondsLeft)));
    return QStringLiteral("%1:%2 left").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}
