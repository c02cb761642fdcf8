/*
 * Stores the two switches of a ShownForm under a key each and reads them back; a key not stored
 * yet reads as false, so both start off.
 */
#include "app/ConsoleFormSetting.h"

#include "app/UserSettings.h"

namespace {
const QString timesKey = QStringLiteral("console/timestamps");
const QString hexKey = QStringLiteral("console/hex");
} // namespace

ShownForm rememberedConsoleForm() {
    const QSettings chosen = userSettings();
    return {chosen.value(timesKey, false).toBool(), chosen.value(hexKey, false).toBool()};
}

void rememberConsoleForm(ShownForm form) {
    QSettings chosen = userSettings();
    chosen.setValue(timesKey, form.times);
    chosen.setValue(hexKey, form.hex);
}
