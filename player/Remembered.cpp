/*
 * Keeps the player's remembered values in one INI file. A fresh QSettings is opened on it for
 * every read and every write, so each call sees the file as it is at that moment. The last lesson
 * is kept under a key made from each bundle's identity, and the player's screen under one fixed
 * key.
 */
#include "Remembered.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace kel::remembered {

namespace {

const char kPlayerScreenKey[] = "Projector/Screen";

QString LastLessonKey(const TBundleIdentity& bundle) {
    // A GUID's braces and dashes would be escaped in the file; its hex digits name it as well.
    QString guid = QString::fromStdString(bundle.PackageGuid);
    // Example: a GUID "{ab-12}" with package size 500 becomes the key LastLesson/AB12-500.
    guid.remove(QRegularExpression("[^0-9A-Fa-f]"));
    return QStringLiteral("LastLesson/%1-%2").arg(guid.toUpper()).arg(bundle.PackageSize);
}

QVariant Value(const QString& key) {
    return QSettings(SettingsFile(), QSettings::IniFormat).value(key);
}

void SetValue(const QString& key, const QVariant& value) {
    QSettings(SettingsFile(), QSettings::IniFormat).setValue(key, value);
}

}  // namespace

QString SettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/kelplayer/kelplayer.conf";
}

int LastLesson(const TBundleIdentity& bundle) {
    bool ok = false;
    const int index = Value(LastLessonKey(bundle)).toInt(&ok);
    // A missing or non-numeric value fails toInt and a negative one is refused; both give -1.
    return ok && index >= 0 ? index : -1;
}

void SetLastLesson(const TBundleIdentity& bundle, int index) {
    SetValue(LastLessonKey(bundle), index);
}

QString PlayerScreen() {
    return Value(kPlayerScreenKey).toString();
}

void SetPlayerScreen(const QString& name) {
    SetValue(kPlayerScreenKey, name);
}

}  // namespace kel::remembered
