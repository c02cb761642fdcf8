#pragma once

#include <QString>

// How many descriptors this process has open on devices, or on `path`. Devices
// only: the toolkit opens files of its own (fonts, icons) whenever it likes.
[[nodiscard]] int openDeviceDescriptors();
[[nodiscard]] int openDescriptors(const QString& path);
