/*
 * Chooses a window's position in two passes. The first takes a side of the other window where the
 * whole frame fits. If none does, the second pushes the four sides onto the screen, adds the
 * corners, and picks the place with the least overlap.
 */
#include "sim/DisplayPlace.h"

#include <algorithm>
#include <array>

namespace {

constexpr int gap = 8;

// Rectangles that do not meet intersect in an empty one, counted as 0. Widening before the product
// keeps it from overflowing int.
[[nodiscard]] qint64 area(const QRect& rect) {
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// `place` moved as little as needed for the window to lie on the screen; a
// window larger than the screen keeps its top-left corner on it.
[[nodiscard]] QPoint onScreen(const QRect& available, QPoint place, const QSize& size) {
    // Computed from the width because QRect::right() is one less than left plus width. A 300 wide
    // window on a screen from 0 to 1920 may start at 1620 at most.
    const int right = available.left() + available.width() - size.width();
    const int bottom = available.top() + available.height() - size.height();
    // The outer max wins for an oversized window: 1000 wide on a screen 800 wide gives a limit of
    // -200, and the result is 0.
    return {std::max(available.left(), std::min(place.x(), right)),
            std::max(available.top(), std::min(place.y(), bottom))};
}

} // namespace

QPoint placeBeside(const QRect& available, const QRect& beside, const QSize& size) {
    const int farRight = available.left() + available.width() - size.width();
    const int farDown = available.top() + available.height() - size.height();
    const std::array sides{
        QPoint(beside.left() + beside.width() + gap, beside.top()),
        QPoint(beside.left(), beside.top() + beside.height() + gap),
        QPoint(beside.left() - gap - size.width(), beside.top()),
        QPoint(beside.left(), beside.top() - gap - size.height()),
    };
    for (const QPoint& side : sides)
        if (available.contains(QRect(side, size)))
            return side;
    std::array<QPoint, 8> tries{};
    std::ranges::transform(sides, tries.begin(),
                           [&](QPoint side) { return onScreen(available, side, size); });
    // The corners are clamped too, as farRight and farDown lie before the screen's origin when the
    // window is larger than it.
    tries[4] = onScreen(available, {farRight, farDown}, size);
    tries[5] = onScreen(available, {available.left(), farDown}, size);
    tries[6] = onScreen(available, {farRight, available.top()}, size);
    tries[7] = available.topLeft();
    // Among equal overlaps min_element returns the first, so a pushed side is preferred to a
    // corner.
    return *std::ranges::min_element(
        tries, {}, [&](QPoint place) { return area(QRect(place, size).intersected(beside)); });
}
