#pragma once
// What the player keeps from one run to the next, and nothing more: the lesson each bundle showed
// last and the screen it was put on. Both lie in one settings file of the user's:
// kelplayer/kelplayer.conf in the XDG configuration folder ($XDG_CONFIG_HOME, else ~/.config),
// read as the folder is when each value is asked for. Writing fails silently (a read-only home
// folder): the value is then simply not remembered.

#include <QString>
#include <cstdint>
#include <string>

namespace kel {

// The lessons of one bundle, whatever the file is called or which player carries them: its main
// package's GUID and size.
struct TBundleIdentity {
    std::string PackageGuid;
    uint64_t PackageSize = 0;
};

namespace remembered {

// The settings file the player keeps its values in.
QString SettingsFile();

// The catalogue entry (from 0) the bundle showed last; -1 when none is kept.
int LastLesson(const TBundleIdentity& bundle);
void SetLastLesson(const TBundleIdentity& bundle, int index);

// The name of the screen the player was put on last; empty when none is kept.
QString PlayerScreen();
void SetPlayerScreen(const QString& name);

}  // namespace remembered
}  // namespace kel
