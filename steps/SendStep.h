#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <optional>

// One step of a sequence sent to the device: a command line, a picture, a
// wait for a device line that matches, or a pause.
struct SendStep {
    enum class Kind : quint8 { Command, Picture, Expect, Wait };

    Kind kind = Kind::Command;
    // A command line without its CR, or a picture's bitmap text.
    QByteArray bytes;
    // The picture's file, for a picture step: its text is read before the port opens.
    QString file;
    // Matched against a device line's bytes as Latin-1, its line end left out.
    QRegularExpression pattern;
    std::chrono::milliseconds pause{0};
    // Where the user wrote it, to name it in a message: "line 12", "step 3".
    QString place;
};

// How long a wait for a device line lasts, and a device that takes nothing is
// waited for, unless the user says otherwise.
inline constexpr std::chrono::milliseconds defaultStepTimeout{5000};

// What is wrong with a pattern that is not valid, and where.
[[nodiscard]] QString patternError(const QRegularExpression& pattern);
// Why `pattern` cannot be a step's pattern, in words; nothing when it can.
[[nodiscard]] std::optional<QString> patternMistake(const QRegularExpression& pattern);

// What a wait that timed out tells: the step, its pattern, and the last device
// line seen, or that none was.
[[nodiscard]] QString expectTimedOut(const SendStep& step, std::chrono::milliseconds timeout,
                                     const std::optional<QByteArray>& lastLine);
