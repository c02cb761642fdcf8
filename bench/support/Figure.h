#pragma once

#include <QString>

#include <vector>

// One line per measured figure: its name, value and unit, the goal and whether
// it is met, and what the figure was made of.
enum class Goal { AtMost, Below, AtLeast, None };

// Prints the line; false when the figure misses its goal. Goal::None prints it
// as inform() does, for a figure whose goal holds only in some of a bench's runs.
bool report(const QString& name, double value, const QString& unit, Goal goal, double bound,
            const QString& detail = {});
// Prints a figure that has no goal of its own.
void inform(const QString& name, double value, const QString& unit, const QString& detail = {});
// Prints a figure that could not be measured honestly, and why, in place of its value.
void invalid(const QString& name, const QString& reason);
// 0 when every figure reported so far met its goal, 1 when one missed it, 2 when
// one was invalid: a bench's exit code.
[[nodiscard]] int benchExitCode();

// The value that this share (0.99 for the 99th percentile) of the values does not
// exceed; 0 when there are none.
[[nodiscard]] double percentile(std::vector<double> values, double share);
[[nodiscard]] double median(std::vector<double> values);
