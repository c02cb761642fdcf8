#pragma once

#include "terminal/LineGatherer.h"

class LineStore;

// Applies one device line, or a part of one, to the console's lines. A line
// that is exactly the screen-clear sequence with its line end empties the
// console, wherever it falls in a read and however many parts it came in;
// any other line shows, byte for byte. Returns true when it emptied them.
bool Traitement(LineStore& Console, const DeviceLine& Tampon);
