/*
 * Draws an upload's progress as one line of text.
 */
#include "tools/send/ProgressBar.h"

#include "image/UploadProgress.h"

namespace {
constexpr int barWidth = 30;
}

QString progressBar(int sent, int total, double secondsLeft) {
    // Integer division rounds down: 2048 of 8192 fills 7 of 30 cells. A total of 0 gives a full
    // bar.
    const int filled = total > 0 ? sent * barWidth / total : barWidth;
    return QStringLiteral("[%1%2] %3/%4 pixels, %5")
        .arg(QString(filled, u'#'), QString(barWidth - filled, u'.'))
        .arg(sent)
        .arg(total)
        .arg(timeLeftText(secondsLeft));
}
