/*
 * Prints measured figures as padded lines on standard output and judges each against its goal.
 * report() and invalid() also set two flags private to this code, which nothing clears, so
 * benchExitCode() speaks for the whole process and belongs after the last figure. The flags have
 * no lock, so figures must be reported from one thread at a time.
 */
#include "Figure.h"

#include <algorithm>
#include <cstdio>

namespace {

bool anyMissed = false;
bool anyInvalid = false;

QString number(double value) {
    // 1234567 gives "1.235e+06", 123.456 gives "123.5" and 1.5 gives "1.500"; a negative value is
    // below 1e-3 and so takes the four-digit form too.
    if (value != 0 && (value >= 1e6 || value < 1e-3))
        return QString::number(value, 'g', 4);
    return QString::number(value, 'f', value >= 100 ? 1 : 3);
}

bool meets(double value, Goal goal, double bound) {
    switch (goal) {
    case Goal::AtMost:
        return value <= bound;
    case Goal::Below:
        return value < bound;
    case Goal::AtLeast:
        return value >= bound;
    case Goal::None:
        break;
    }
    return true;
}

QString goalText(Goal goal, double bound, const QString& unit) {
    const QString sign = goal == Goal::AtMost  ? QStringLiteral("<=")
                         : goal == Goal::Below ? QStringLiteral("<")
                                               : QStringLiteral(">=");
    return QStringLiteral("goal %1 %2 %3").arg(sign, number(bound), unit).trimmed();
}

void print(const QString& name, double value, const QString& unit, const QString& verdict,
           const QString& detail) {
    const QString figure = QStringLiteral("%1 %2").arg(number(value), unit).trimmed();
    const QString line =
        QStringLiteral("%1 %2 %3%4")
            .arg(name, -50)
            .arg(figure, -16)
            .arg(verdict, -26)
            .arg(detail.isEmpty() ? QString() : QStringLiteral("(%1)").arg(detail));
    std::printf("%s\n", qPrintable(line.trimmed()));
    std::fflush(stdout);
}

} // namespace

bool report(const QString& name, double value, const QString& unit, Goal goal, double bound,
            const QString& detail) {
    if (goal == Goal::None) {
        inform(name, value, unit, detail);
        return true;
    }
    // The unrounded value is compared: 10.0004 against "at most 10" prints as 10.000 and still
    // misses. NaN fails each comparison and so counts as a miss.
    const bool met = meets(value, goal, bound);
    anyMissed = anyMissed || !met;
    print(name, value, unit,
          QStringLiteral("%1 %2").arg(goalText(goal, bound, unit), met ? u"met" : u"MISSED"),
          detail);
    return met;
}

void inform(const QString& name, double value, const QString& unit, const QString& detail) {
    print(name, value, unit, QStringLiteral("(no goal)"), detail);
}

void invalid(const QString& name, const QString& reason) {
    anyInvalid = true;
    std::printf("%s\n", qPrintable(QStringLiteral("%1 invalid (%2)").arg(name, -50).arg(reason)));
    std::fflush(stdout);
}

int benchExitCode() { return anyInvalid ? 2 : anyMissed ? 1 : 0; }

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    // With 100 values a share of 0.99 takes index 99, the largest; a median of four takes the
    // third. The cap keeps a share of 1 inside the vector.
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }
