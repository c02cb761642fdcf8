#pragma once

#include "base/Twips.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the terminal's window stands on the screen, and its client area below
// the menu bar: what the window's fixed outer height leaves of it. In the core,
// since the simulator's display stands beside that window.
constexpr QPoint mainScreenPlace{3015 / twipsPerPixel, 2220 / twipsPerPixel};
constexpr QSize mainClientArea{8760 / twipsPerPixel, 4815 / twipsPerPixel};

// What a window manager draws around a window, at most as the common ones draw
// it: a title bar above, a border on each side.
constexpr QMargins windowFrameAllowance{8, 40, 8, 8};
// The menu bar above the client area, in any style.
constexpr int mainMenuBarAllowance = 30;
// All that the terminal's window can cover, its frame included: a window
// manager sets either the frame's corner at mainScreenPlace or the client's,
// and which it is cannot be asked from another program.
constexpr QRect mainWindowReach =
    QRect(mainScreenPlace, mainClientArea + QSize(0, mainMenuBarAllowance))
        .adjusted(-windowFrameAllowance.left(), -windowFrameAllowance.top(),
                  windowFrameAllowance.right(),
                  windowFrameAllowance.top() + windowFrameAllowance.bottom());
