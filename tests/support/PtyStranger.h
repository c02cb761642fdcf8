#pragma once

#include "support/Pty.h"

#include <QString>

#include <memory>

// What a link in the virtual port folder leads to once its program has ended
// without removing it: the kernel gives the pty's number out again, here to the
// test, the stranger that nothing may send to.

// Opens ptys until the kernel gives out `slavePath` again, after the link at
// `link` was made by the kernel's clock; the others it opened are closed again.
// Nothing when another process holds that number.
[[nodiscard]] std::unique_ptr<Pty> ptyTakingOver(const QString& slavePath, const QString& link);

// Makes `link` lead to a pty of its own, ends that pty, and takes its number
// over: a link left behind by a killed program, and the stranger it leads to.
[[nodiscard]] std::unique_ptr<Pty> strangerBehindNewLink(const QString& link);
