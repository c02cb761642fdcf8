#pragma once

#include "app/Twips.h"

#include <QPoint>
#include <QSize>

// Where the terminal's window stands on the screen, and its client area below
// the menu bar: what the window's fixed outer height leaves of it.
constexpr QPoint mainScreenPlace{3015 / twipsPerPixel, 2220 / twipsPerPixel};
constexpr QSize mainClientArea{8760 / twipsPerPixel, 4815 / twipsPerPixel};
