// kelpack rehost: the lessons of a bundle on another player executable (a Windows bundle made by
// the original authoring tool) moved onto ours, so that the result runs on Linux.

#include <filesystem>

#include "Command.h"
#include "InputFile.h"
#include "Output.h"
#include "OutputFile.h"
#include "PlayerImage.h"
#include "Progress.h"
#include "Trailer.h"
#include "Writer.h"

namespace kelpack {

namespace {

int RunRehost(const Arguments& args) {
    const std::string& source = args.Positional[0];
    const std::string& out = args.Value("-o");
    // What is wrong with the bundle is said first, then what is wrong with the player or OUT.
    {
        const kel::InputFile bundle(source);
        kel::ReadPlausibleTrailer(bundle);
    }
    CheckPlayerImage(args.Value("--player"));
    RequireNewOrForced(out, args);
    ProgressBar progress;
    const kel::TBundleTrailer t =
        kel::RehostBundle(source, args.Value("--player"), out,
                          [&progress](const std::string& what, uint64_t done, uint64_t total) {
                              progress.Update(what, done, total);
                          });
    progress.Finish();
    Print(
        "%s: the lessons of %s; main package %u bytes, second package %u bytes, catalogue %u "
        "bytes, help segment %u bytes; %llu bytes: a bundle the player plays (run it, or open it "
        "with kelPlayer)\n",
        out.c_str(), source.c_str(), t.MainSize, t.SecondSize, t.CatalogueSize, t.HelpSize,
        static_cast<unsigned long long>(std::filesystem::file_size(out)));
    return 0;
}

}  // namespace

const Command& RehostCommand() {
    static const Command command{
        "rehost",
        "rehost BUNDLE --player EXE -o OUT [--force]",
        "a Windows bundle's lessons moved onto our player, to play by itself on Linux",
        "Copies the packages, the catalogue and the help segment of BUNDLE, a bundle on any\n"
        "player executable (such as a Windows bundle made by the original authoring tool),\n"
        "byte for byte after a copy of the player executable EXE, rewrites the trailer's\n"
        "positions and writes the result to OUT: with EXE the installed kelPlayer, a bundle\n"
        "that runs by itself on Linux. BUNDLE must carry a plausible trailer: one that names a\n"
        "catalogue and places every segment before the trailer. EXE must be a Linux (ELF) or\n"
        "Windows (PE) program without lessons. OUT gets the player's file mode and is written\n"
        "only when the whole bundle was; an existing OUT is replaced only with --force.\n",
        {{"--player", true, true}, {"-o", true, true}, kForceOption},
        1,
        1,
        RunRehost,
    };
    return command;
}

}  // namespace kelpack
