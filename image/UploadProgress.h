#pragma once

#include <QString>

// How far an upload has come, as the window's bar and glcdterm-send's show it.

// The seconds the pixel commands not yet sent take on a line that carries
// `lineBytesPerSecond`.
[[nodiscard]] double uploadSecondsLeft(int sent, int total, double lineBytesPerSecond);
// The share sent, rounded down, so that 100 means every command has gone; an
// upload with no pixel to send is whole from the start.
[[nodiscard]] int uploadPercent(int sent, int total);
// "0:27 left": whole minutes and seconds, rounded up, so that it reads 0:00
// only at the end.
[[nodiscard]] QString timeLeftText(double secondsLeft);
