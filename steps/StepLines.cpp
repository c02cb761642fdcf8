/*
 * Splits bytes into lines and turns each line into a step. The unfinished line, its number and
 * whether a CR came last are kept between calls, so a read may end anywhere, even between CR and
 * LF. Both take and end finish a line through endLine, which numbers it and passes it to
 * stepOfLine; that function depends on its arguments alone.
 */
#include "steps/StepLines.h"

#include <utility>

namespace {

constexpr QByteArrayView expectWord = "#expect";
constexpr QByteArrayView waitWord = "#wait";

// What follows the word and one space; nothing when the line is another word.
std::optional<QByteArrayView> argumentOf(QByteArrayView line, QByteArrayView word) {
    // For "#wait", the line "#wait 5" gives "5", "#wait" alone gives an empty argument, and
    // "#waiting" gives nothing, so it ends up refused as no step.
    if (!line.startsWith(word))
        return std::nullopt;
    const QByteArrayView rest = line.sliced(word.size());
    if (rest.isEmpty())
        return rest;
    if (rest.front() != ' ')
        return std::nullopt;
    return rest.sliced(1);
}

} // namespace

Result<QList<SendStep>> StepLines::take(QByteArrayView bytes) {
    QList<SendStep> steps;
    for (const char byte : bytes) {
        if (byte == '\n' && std::exchange(m_afterCr, false))
            continue;
        if (byte == '\r' || byte == '\n') {
            if (auto ended = endLine(steps); !ended.ok())
                return Failed{ended.failure()};
            m_afterCr = byte == '\r';
            continue;
        }
        m_afterCr = false;
        // Tested before the byte is added: a line of exactly 65536 bytes is taken, and its next
        // byte is refused.
        if (m_pending.size() == longestLine)
            return Failed{
                QStringLiteral("line %1: longer than %2 bytes").arg(m_number).arg(longestLine)};
        m_pending += byte;
    }
    return steps;
}

Result<QList<SendStep>> StepLines::end() {
    QList<SendStep> steps;
    if (m_pending.isEmpty())
        return steps;
    if (auto ended = endLine(steps); !ended.ok())
        return Failed{ended.failure()};
    return steps;
}

Result<void> StepLines::endLine(QList<SendStep>& steps) {
    // Counted for empty lines too, so the number agrees with the user's file.
    const QString place = QStringLiteral("line %1").arg(m_number++);
    // Empties m_pending for the next line. The old bytes live until this statement ends, which is
    // enough, as stepOfLine copies what it keeps.
    auto step = stepOfLine(std::exchange(m_pending, {}), place);
    if (!step.ok())
        return Failed{step.failure()};
    if (step.value())
        steps.append(std::move(*step.value()));
    return {};
}

Result<std::optional<SendStep>> stepOfLine(QByteArrayView line, const QString& place) {
    if (line.isEmpty())
        return std::optional<SendStep>();
    SendStep step;
    step.place = place;
    // Drops one "#" only: "##x" sends "#x", and "###" sends "##".
    if (line.front() != '#' || line.startsWith("##")) {
        step.bytes = (line.front() == '#' ? line.sliced(1) : line).toByteArray();
        return std::optional(step);
    }
    if (const auto pattern = argumentOf(line, expectWord)) {
        step.kind = SendStep::Kind::Expect;
        // Latin-1 makes one character of each byte, the same decoding StepRunner applies to device
        // lines. A bare "#expect" gives an empty pattern, which matches any line.
        step.pattern = QRegularExpression(QString::fromLatin1(*pattern));
        if (const auto mistake = patternMistake(step.pattern))
            return Failed{QStringLiteral("%1: #expect %2").arg(place, *mistake)};
        return std::optional(step);
    }
    if (const auto pause = argumentOf(line, waitWord)) {
        bool ok = false;
        const int ms = pause->toByteArray().toInt(&ok);
        // A missing number, trailing words and a value past 2147483647 all fail the conversion;
        // the sign needs its own test.
        if (!ok || ms < 0)
            return Failed{
                QStringLiteral("%1: #wait needs a number of milliseconds from 0 on, not \"%2\"")
                    .arg(place, QString::fromLatin1(*pause))};
        step.kind = SendStep::Kind::Wait;
        step.pause = std::chrono::milliseconds(ms);
        return std::optional(step);
    }
    return Failed{
        QStringLiteral("%1: \"%2\" is no step: a line that begins with # is #expect REGEX or "
                       "#wait MS, and one that begins with ## sends a command line that "
                       "begins with #")
            .arg(place, QString::fromLatin1(line.first(std::min<qsizetype>(line.size(), 40))))};
}
