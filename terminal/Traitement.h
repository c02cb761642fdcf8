#pragma once

#include "terminal/DeviceLine.h"

#include <QDateTime>

#include <span>

class LineStore;

// Applies one device line, or a part of one, to the console's lines. A line
// that is exactly the screen-clear sequence with its line end empties the
// console, wherever it falls in a read and however many parts it came in;
// any other line shows, byte for byte, a line's first byte come at `arrival`
// (ms since 1970 UTC). Returns true when it emptied them.
bool Traitement(LineStore& Console, const DeviceLine& Tampon,
                qint64 arrival = QDateTime::currentMSecsSinceEpoch());
// The same for the lines of a read, in order, each as above.
bool Traitement(LineStore& Console, std::span<const DeviceLine> Tampon,
                qint64 arrival = QDateTime::currentMSecsSinceEpoch());
