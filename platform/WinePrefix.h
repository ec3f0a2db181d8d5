#pragma once
// The player's own wine prefix, in which confined Windows lesson programs run (not the user's
// ~/.wine, whose drive Z: is the whole file system).
//
// It is made once, in a sandbox with the prefix writable, and made anew by wine itself when wine
// is upgraded; drive Z: is then taken away. A lesson program sees the prefix read-only, so no
// bundle's program can leave a file there that another bundle's program would load, and three
// things over it: the bundle's lessons as C:\lesson, a fresh copy of the prefix's user folders
// (C:\users) and an empty C:\windows\temp, both thrown away when the program ends. Registry
// changes stay in the wine server's memory while the program runs: the registry files are
// read-only too.

#include <string>
#include <vector>

#include "Sandbox.h"

namespace kel::platform {

class WinePrefix {
  public:
    // `folder`: the prefix; `scratch`: a folder of the player's own for what a program may
    // change (made and emptied here).
    WinePrefix(std::string folder, std::string scratch);

    const std::string& Folder() const { return FFolder; }
    // No prefix yet, or one that the installed wine has not brought up to date.
    bool NeedsSetUp(const std::string& wine) const;
    // wine's own set-up (wineboot) in a sandbox with the prefix writable.
    SandboxRequest SetUp(const std::string& wine,
                         const std::vector<std::string>& environment) const;
    // After the set-up has ended: drive Z: taken away, the mount points of the lessons and the
    // helper made.
    void FinishSetUp() const;
    // Removes the prefix when its set-up never got as far as wine's registry: what a failed first
    // set-up left holds nothing of a program's, and wine takes a half-made folder for a prefix.
    void DiscardUnfinished() const;

    // Copies the Win32 helper into the prefix (only when it differs) and returns its path there.
    std::string InstallHelper(const std::string& helper) const;
    // The path inside the sandbox of a file in the work folder.
    std::string LessonPath(const std::string& workFolder, const std::string& file) const;
    // The mounts for one program: the prefix read-only, the work folder as C:\lesson, fresh user
    // folders and temp. The user folders are copied anew from the prefix at each call.
    std::vector<SandboxMount> ProgramMounts(const std::string& workFolder) const;
    // Removes what ProgramMounts made.
    void Clean() const;

  private:
    std::string FFolder;
    std::string FScratch;
};

}  // namespace kel::platform
