/*
 * Sets process-wide environment variables that Qt and its web engine read when they start, and
 * names the running executable through /proc. Each setter must run before the part it steers
 * starts.
 */
#include "Session.h"

#include "Sandbox.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace kel::platform {

std::string OwnExecutablePath() {
    return "/proc/self/exe";
}

void PreferX11Platform() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen && *chosen)
        return;
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    bool wayland = (sessionType && std::strcmp(sessionType, "wayland") == 0) ||
                   (waylandDisplay && *waylandDisplay);
    if (wayland)
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void AllowWebEngineAsRoot(const std::string& privateFolder) {
    if (geteuid() != 0)
        return;
    // The last argument 0 keeps a value the user set already.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    if (privateFolder.empty() || !SandboxAvailable())
        return;
    const std::string launcher = privateFolder + "renderer-sandbox";
    // Each word of the prefix is put in single quotes; the script then execs bwrap with the
    // arguments Chromium appends to it ("$@").
    std::string script = "#!/bin/sh\nexec";
    for (const std::string& word : WebEngineChildPrefix())
        script += " '" + word + "'";
    script += " \"$@\"\n";
    {
        std::ofstream out(launcher, std::ios::trunc);
        out << script;
        // When the script cannot be written, the Chromium flags are left as they are and no prefix
        // is set.
        if (!out)
            return;
    }
    ::chmod(launcher.c_str(), 0700);
    const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    std::string flags = given ? given : "";
    // The launcher's path is the folder joined straight to the name, so privateFolder must end
    // with a slash; given flags "--foo", the result is "--foo
    // --renderer-cmd-prefix=<folder>renderer-sandbox".
    flags += (flags.empty() ? "" : " ") + std::string("--renderer-cmd-prefix=") + launcher;
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

}  // namespace kel::platform
