/*
 * Formats upload progress as a 30-cell bar, the counts and the time left.
 */
#include "tools/send/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int barWidth = 30;
}

QString progressBar(int sent, int total, double secondsLeft) {
    // Rounds down: 2048 of 8192 gives 61440 / 8192, 7 cells. A total of 0 shows a full bar instead
    // of dividing by it.
    const int filled = total > 0 ? sent * barWidth / total : barWidth;
    // Rounds up: 26.2 becomes 0:27.
    const int seconds = int(std::ceil(std::max(0.0, secondsLeft)));
    return QStringLiteral("[%1%2] %3/%4 pixels, %5:%6 left")
        .arg(QString(filled, u'#'), QString(barWidth - filled, u'.'))
        .arg(sent)
        .arg(total)
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}
