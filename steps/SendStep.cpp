#include "steps/SendStep.h"

std::optional<QString> patternMistake(const QRegularExpression& pattern) {
    if (pattern.isValid())
        return std::nullopt;
    return QStringLiteral("\"%1\" is not a pattern: %2 at offset %3")
        .arg(pattern.pattern(), pattern.errorString())
        .arg(pattern.patternErrorOffset());
}

QString expectTimedOut(const SendStep& step, std::chrono::milliseconds timeout,
                       const std::optional<QByteArray>& lastLine) {
    const QString seen =
        lastLine
            ? QStringLiteral("the last line seen was \"%1\"").arg(QString::fromLatin1(*lastLine))
            : QStringLiteral("no line was seen");
    return QStringLiteral("%1: no device line matched \"%2\" within %3 ms; %4.")
        .arg(step.place, step.pattern.pattern())
        .arg(timeout.count())
        .arg(seen);
}
