#include "Remembered.h"

#include <QSettings>
#include <QStandardPaths>

namespace kel::remembered {

namespace {

const char kPlayerScreenKey[] = "Projector/Screen";

}  // namespace

QString SettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/kelplayer/kelplayer.conf";
}

QVariant Value(const QString& key, const QVariant& fallback) {
    return QSettings(SettingsFile(), QSettings::IniFormat).value(key, fallback);
}

void SetValue(const QString& key, const QVariant& value) {
    QSettings(SettingsFile(), QSettings::IniFormat).setValue(key, value);
}

QString PlayerScreen() {
    return Value(kPlayerScreenKey).toString();
}

void SetPlayerScreen(const QString& name) {
    SetValue(kPlayerScreenKey, name);
}

}  // namespace kel::remembered
