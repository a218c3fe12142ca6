#pragma once
// The program's stored settings (the picture size "Show", the "Camera
// Orientation" switch "Orientation") live in a per-user store (QSettings in the
// user's configuration folder) under the key path software/Marvisto.

#include <QString>
#include <optional>

namespace mv::settings {

// The integer value under software/Marvisto, if the store holds one.
std::optional<int> readInt(const QString &name);
// Writes it, creating the key; false when the store cannot be written.
bool writeInt(const QString &name, int value);

// "Camera Orientation": on unless the store holds 0.
bool readCameraOrientation();
bool writeCameraOrientation(bool on);

} // namespace mv::settings
