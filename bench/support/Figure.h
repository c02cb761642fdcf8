#pragma once

#include <QString>

// One line per measured figure: its name, value and unit, the goal and whether
// it is met, and what the figure was made of.
enum class Goal { AtMost, Below, AtLeast, None };

// Prints the line; false when the figure misses its goal.
bool report(const QString& name, double value, const QString& unit, Goal goal, double bound,
            const QString& detail = {});
// Prints a figure that has no goal of its own.
void inform(const QString& name, double value, const QString& unit, const QString& detail = {});
// 0 when every figure reported so far met its goal, 1 otherwise: a bench's exit code.
[[nodiscard]] int benchExitCode();
