#pragma once
// The player executable a bundle is appended to.

#include <string>

namespace kelpack {

// Throws kel::Error naming `path` unless it is a program image of a kind a player can be (ELF
// for Linux, PE for Windows) that carries no bundle yet: lessons appended after a bundle would
// hide it, and moving a bundle's lessons is what "kelpack rehost" does.
void CheckPlayerImage(const std::string& path);

}  // namespace kelpack
