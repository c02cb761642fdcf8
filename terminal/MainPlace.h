#pragma once

#include "terminal/Twips.h"

#include <QPoint>
#include <QSize>

// Where the terminal's window stands on the screen, and its client area below
// the menu bar: what the window's fixed outer height leaves of it. In the core,
// since the simulator's display stands beside that window.
constexpr QPoint mainScreenPlace{3015 / twipsPerPixel, 2220 / twipsPerPixel};
constexpr QSize mainClientArea{8760 / twipsPerPixel, 4815 / twipsPerPixel};
