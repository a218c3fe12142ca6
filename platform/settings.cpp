/*
 * Stores integer settings in the per-user native QSettings store, opening it afresh on each call.
 * readInt returns nullopt when the key is missing or its value does not convert to an int. The
 * camera orientation switch is stored as 1 or 0 under its own name.
 */
#include "platform/settings.h"

#include <QSettings>

namespace mv::settings {

namespace {
const QString kOrientationName = QStringLiteral("Orientation");
} // namespace

std::optional<int> readInt(const QString &name)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("software"), QStringLiteral("Marvisto"));
    const QVariant v = s.value(name);
    bool ok = false;
    const int i = v.toInt(&ok);
    if (!v.isValid() || !ok)
        return std::nullopt;
    return i;
}

bool writeInt(const QString &name, int value)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("software"), QStringLiteral("Marvisto"));
    s.setValue(name, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace mv::settings

namespace mv::settings {

// value_or(1) makes a missing or unreadable value count as on; any value except 0 is on.
bool readCameraOrientation() { return readInt(kOrientationName).value_or(1) != 0; }
bool writeCameraOrientation(bool on) { return writeInt(kOrientationName, on ? 1 : 0); }

} // namespace mv::settings
