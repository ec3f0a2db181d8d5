#include "PlayerImage.h"

#include <cstring>

#include "Error.h"
#include "InputFile.h"
#include "Trailer.h"

namespace kelpack {

namespace {

bool IsElf(const kel::InputFile& file) {
    uint8_t magic[4];
    return file.ReadAt(0, magic, sizeof magic) && std::memcmp(magic,
                                                              "\x7F"
                                                              "ELF",
                                                              4) == 0;
}

// "MZ" at the start, and "PE\0\0" where the DOS header's field at 0x3C points.
bool IsPe(const kel::InputFile& file) {
    constexpr uint64_t kPeOffsetField = 0x3C;
    uint8_t head[2];
    uint8_t field[4];
    if (!file.ReadAt(0, head, sizeof head) || std::memcmp(head, "MZ", 2) != 0 ||
        !file.ReadAt(kPeOffsetField, field, sizeof field))
        return false;
    const uint32_t offset = uint32_t{field[0]} | uint32_t{field[1]} << 8 |
                            uint32_t{field[2]} << 16 | uint32_t{field[3]} << 24;
    uint8_t signature[4];
    return file.ReadAt(offset, signature, sizeof signature) &&
           std::memcmp(signature, "PE\0\0", 4) == 0;
}

}  // namespace

void CheckPlayerImage(const std::string& path) {
    const kel::InputFile file(path);
    if (!IsElf(file) && !IsPe(file))
        throw kel::Error(path +
                         ": not a player executable: neither a Linux (ELF) nor a Windows (PE) "
                         "program");
    bool carriesBundle = true;
    try {
        kel::ReadPlausibleTrailer(file);
    } catch (const kel::Error&) {
        carriesBundle = false;
    }
    if (carriesBundle)
        throw kel::Error(path +
                         ": already carries a lesson bundle; give the player without lessons "
                         "(\"kelpack rehost\" moves a bundle's lessons onto another player)");
}

}  // namespace kelpack
