#pragma once

#include "base/Result.h"
#include "steps/SendStep.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// A file of steps in the line format, as the window sends it: read whole
// before anything goes, so that a file that cannot be sent sends nothing.
// It must be text, and small enough to be a script.
namespace StepFile {

// Past this a file is no script; the window reads no more than this of it.
inline constexpr qint64 largest = 1024 * 1024;

// Why `bytes` are not text, in words; nothing when they are. Text holds no
// control character other than TAB, LF and CR (no NUL, no ESC, no DEL), and is
// valid UTF-8 or else Latin-1, whose bytes 0x80 to 0x9F are controls too: any
// byte string would be Latin-1 otherwise.
[[nodiscard]] std::optional<QString> notText(QByteArrayView bytes);

// The steps of the file, or the message that names it and why it is not sent.
[[nodiscard]] Result<QList<SendStep>> read(const QString& fileName);

// A message about the file being sent, which names it: "FILE: WHAT".
[[nodiscard]] QString aboutFile(const QString& fileName, const QString& what);

} // namespace StepFile
