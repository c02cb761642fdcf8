#pragma once

#include "serial/DetectCom.h"

#include <QList>
#include <QString>

#include <optional>

// The ports present in the latest scan, lowest number first: those the Port menu shows now.
[[nodiscard]] QList<qint16> presentPorts(const DetectCom& probe);

// The port that `name` gives, numbered as the latest scan numbers it: "COM3",
// a device path, a link to a device (such as /dev/serial/by-id/...), or the
// name of a link in the virtual port folder. Nothing when no port present is
// the one named.
[[nodiscard]] std::optional<qint16> portNamed(const DetectCom& probe, const QString& name);

// The words for a name that gives no port, wherever it is refused.
[[nodiscard]] QString namesNoPort(const QString& name);
