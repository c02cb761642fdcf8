#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bitmap text of a BMP file that IMAGE would take, for --show; nothing,
// and in `error` the file's name and the reason, for any other file.
[[nodiscard]] std::optional<QByteArray> readShownPicture(const QString& fileName, QString& error);
