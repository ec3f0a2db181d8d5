#include "OutputFile.h"

#include <sys/stat.h>

#include "Error.h"

namespace kelpack {

const OptionSpec kForceOption{"--force", false, false};

bool PathExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

void RequireNewOrForced(const std::string& path, const Arguments& args) {
    if (!args.Has(kForceOption.Name) && PathExists(path))
        throw kel::Error(path + ": exists; give " + kForceOption.Name + " to replace it");
}

}  // namespace kelpack
