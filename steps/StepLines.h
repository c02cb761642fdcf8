#pragma once

#include "base/Result.h"
#include "steps/SendStep.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The steps of the line format that a user writes in a file, as it comes, in
// reads cut anywhere:
// - a plain line is a command line, its bytes unchanged;
// - "#expect REGEX" waits for a device line that matches REGEX;
// - "#wait MS" pauses for MS ms;
// - a line that begins "##" is a command line that begins with one "#".
// LF, CR LF and a lone CR each end a line, so that no line break goes out
// inside a command, and an empty line is no step, as an empty command entry
// sends nothing. Each step is placed by its line's number.
class StepLines final {
public:
    // Past this a line is refused, so that an input with no line end takes no
    // more memory than any other.
    static constexpr qsizetype longestLine = 64 * 1024;

    // The steps that `bytes` completes, or the first mistake, after which
    // nothing is read. However the bytes are cut into reads, the steps and
    // the mistake are the same.
    [[nodiscard]] Result<QList<SendStep>> take(QByteArrayView bytes);
    // At the end of the input: the last line's step, when it had no line end.
    [[nodiscard]] Result<QList<SendStep>> end();

private:
    [[nodiscard]] Result<void> endLine(QList<SendStep>& steps);

    QByteArray m_pending;
    qsizetype m_number = 1; // the line m_pending is on
    bool m_afterCr = false; // an LF now is the rest of a CR LF
};

// The step one line of the format gives, without its line end; nothing for an
// empty line.
[[nodiscard]] Result<std::optional<SendStep>> stepOfLine(QByteArrayView line, const QString& place);
