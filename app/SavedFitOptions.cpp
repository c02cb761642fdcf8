/*
 * Maps the fit options to keys of a settings store and back. Enums are stored as their integers,
 * so renumbering an enumerator changes what an already saved file means. Reading checks each
 * number by itself, so one bad entry costs only that option its stored value.
 */
#include "app/SavedFitOptions.h"

#include <QSettings>

namespace {

const QString placementKey = QStringLiteral("fit/placement");
const QString backgroundKey = QStringLiteral("fit/background");
const QString thresholdKey = QStringLiteral("fit/threshold");
const QString ditheringKey = QStringLiteral("fit/dithering");
const QString invertKey = QStringLiteral("fit/invert");

// The stored number when it is one from 0 to `last`, else `fallback`.
template <typename Enum>
Enum storedChoice(const QSettings& settings, const QString& key, Enum last, Enum fallback) {
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    // toInt gives 0 for a missing or unreadable value, which would pass the range check, so ok is
    // tested too.
    return ok && value >= 0 && value <= int(last) ? Enum(value) : fallback;
}

} // namespace

FitOptions savedFitOptions(const QSettings& settings) {
    const FitOptions defaults;
    FitOptions options;
    options.placement =
        storedChoice(settings, placementKey, Placement::Stretch, defaults.placement);
    options.background =
        storedChoice(settings, backgroundKey, Background::Black, defaults.background);
    options.dithering =
        storedChoice(settings, ditheringKey, Dithering::Bayer4x4, defaults.dithering);
    bool ok = false;
    const int threshold = settings.value(thresholdKey).toInt(&ok);
    // 0 and 255 are both accepted; 256 or -1 gives the default, not the nearest bound.
    options.threshold = ok && threshold >= 0 && threshold <= 255 ? threshold : defaults.threshold;
    // A missing key gives an invalid QVariant, whose toBool is false; testing validity first lets
    // the default stand.
    const QVariant invert = settings.value(invertKey);
    options.invert = invert.isValid() ? invert.toBool() : defaults.invert;
    return options;
}

void saveFitOptions(QSettings& settings, const FitOptions& options) {
    settings.setValue(placementKey, int(options.placement));
    settings.setValue(backgroundKey, int(options.background));
    settings.setValue(thresholdKey, options.threshold);
    settings.setValue(ditheringKey, int(options.dithering));
    settings.setValue(invertKey, options.invert);
}
