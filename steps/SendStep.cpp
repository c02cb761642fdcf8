/*
 * Words the messages about a step's pattern: why it is not valid, and that no line matched it in
 * time.
 */
#include "steps/SendStep.h"

QString patternError(const QRegularExpression& pattern) {
    return QStringLiteral("%1 at offset %2")
        .arg(pattern.errorString())
        .arg(pattern.patternErrorOffset());
}

std::optional<QString> patternMistake(const QRegularExpression& pattern) {
    if (pattern.isValid())
        return std::nullopt;
    // Both texts go in with one arg call, so a "%2" inside the pattern stays as typed.
    return QStringLiteral("\"%1\" is not a pattern: %2")
        .arg(pattern.pattern(), patternError(pattern));
}

QString expectTimedOut(const SendStep& step, std::chrono::milliseconds timeout,
                       const std::optional<QByteArray>& lastLine) {
    // An empty line seen last is quoted as "", distinct from no line at all.
    const QString seen =
        lastLine
            ? QStringLiteral("the last line seen was \"%1\"").arg(QString::fromLatin1(*lastLine))
            : QStringLiteral("no line was seen");
    return QStringLiteral("%1: no device line matched \"%2\" within %3 ms; %4.")
        .arg(step.place, step.pattern.pattern())
        .arg(timeout.count())
        .arg(seen);
}
