#pragma once
// What kelpack writes is never written over what exists unless the user says so.

#include <string>

#include "Arguments.h"

namespace kelpack {

// The option that allows replacing existing files.
extern const OptionSpec kForceOption;

// Whether anything (a dangling symbolic link included) has the name `path`.
bool PathExists(const std::string& path);

// Throws kel::Error "<path>: exists; give --force to replace it" when something has the name
// `path` and --force was not given.
void RequireNewOrForced(const std::string& path, const Arguments& args);

}  // namespace kelpack
