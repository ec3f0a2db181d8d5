// kelpack swfinfo: the head of a Flash movie as the player reads it for the background colour.

#include <cstring>

#include "Command.h"
#include "Error.h"
#include "FlashInfo.h"
#include "Output.h"

namespace kelpack {

namespace {

// ReadSwfHeader returns whether the head was read to its end; the fields it did read are printed
// either way.
int RunSwfInfo(const Arguments& args) {
    const std::string& path = args.Positional[0];
    kel::TSwfHeader header;
    const bool complete = kel::ReadSwfHeader(path, header);
    // strnlen stops at the first NUL and never looks past three bytes, so a short or NUL-padded
    // signature gives a shorter string that matches neither FWS nor CWS.
    const std::string signature(header.Signature.data(), strnlen(header.Signature.data(), 3));
    // Only the low 24 bits are kept and printed as RRGGBB.
    const uint32_t background = header.BgColor & 0xFFFFFF;
    // The player reads any other signature as a plain movie's; its bytes mean nothing to show.
    if (signature != "FWS" && signature != "CWS") {
        // The colour goes to standard output before the error, so a script still gets the line the
        // command's description promises.
        Print("background: #%06X\n", background);
        PrintError(
            kel::Format("%s: no Flash movie: it begins with neither FWS nor CWS; the "
                        "player would show it on #%06X",
                        path.c_str(), background));
        return 1;
    }
    Print("signature: %s\nversion: %u\nlength: %d\nbackground: #%06X\n", signature.c_str(),
          header.Version, header.FileLength, background);
    // Checked only after the fields are printed, so a truncated head still shows what could be
    // read.
    if (!complete) {
        PrintError(path +
                   ": the header could not be read to its end; the player shows it on black");
        return 1;
    }
    return 0;
}

}  // namespace

// Built once on first call; the empty option list means the command takes no options.
const Command& SwfInfoCommand() {
    static const Command command{
        "swfinfo",
        "swfinfo FILE",
        "a Flash movie's head and the background colour the player shows it on",
        "Reads the head of the movie FILE as the player does: the signature (FWS plain, CWS\n"
        "compressed), the version, the length and the background colour of its\n"
        "SetBackgroundColor tag (#FFFFFF when the first frame has none): the colour the\n"
        "player shows around the movie, to see why a lesson shows on an unexpected colour.\n"
        "A head that cannot be read to its end is an error: the player shows such a movie on\n"
        "black. A file that begins with neither FWS nor CWS is no Flash movie, also an error;\n"
        "only its background line is printed, the colour the player would use, as it reads\n"
        "such a file as a plain movie.\n",
        {},
        1,
        1,
        RunSwfInfo,
    };
    return command;
}

}  // namespace kelpack
