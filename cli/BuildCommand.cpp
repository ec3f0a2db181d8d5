// kelpack build: a bundle from a JSON manifest around a player executable.

#include <cctype>
#include <filesystem>
#include <set>

#include "Command.h"
#include "ContentType.h"
#include "Error.h"
#include "Manifest.h"
#include "Output.h"
#include "OutputFile.h"
#include "PathUtil.h"
#include "PlayerImage.h"
#include "Progress.h"
#include "Writer.h"

namespace kelpack {

namespace {

// The types the player shows, lower-case, as its content-type table lists them.
std::string ShownTypesText() {
    std::string text;
    for (std::string type : kel::ShownTypes()) {
        for (char& c : type)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        text += (text.empty() ? "" : ", ") + type;
    }
    return text;
}

// A lesson the player would not show is built all the same (the bundle may be meant for a later
// player), but said; each item once, under the first lesson that names it.
void WarnAboutUnshownTypes(const std::string& manifest, const kel::BundleSpec& spec) {
    std::set<const kel::PackageItemSpec*> warned;
    for (size_t i = 0; i < spec.Entries.size(); ++i) {
        const kel::TEntryRef& ref = spec.Entries[i];
        const kel::PackageItemSpec& item =
            (ref.System ? spec.Main : spec.Second).at(static_cast<size_t>(ref.Id));
        const std::string& shown = item.FilePath.empty() ? item.FileName : item.MainFileName;
        if (kel::PresenterFor(shown) == kel::TPresenter::None && warned.insert(&item).second)
            PrintWarning(kel::Format("%s: lesson %zu: the player does not show %s; it shows %s",
                                     manifest.c_str(), i + 1, kel::LastPathComponent(shown).c_str(),
                                     ShownTypesText().c_str()));
    }
}

int RunBuild(const Arguments& args) {
    const std::string& manifest = args.Positional[0];
    kel::BundleSpec spec = LoadManifest(manifest);
    spec.PlayerExe = args.Value("--player");
    CheckPlayerImage(spec.PlayerExe);
    const std::string& out = args.Value("-o");
    RequireNewOrForced(out, args);
    WarnAboutUnshownTypes(manifest, spec);
    ProgressBar progress;
    try {
        kel::WriteBundle(spec, out,
                         [&progress](const std::string& what, uint64_t done, uint64_t total) {
                             progress.Update(what, done, total);
                         });
    } catch (const kel::Error& e) {
        // The writer names the item or file; the manifest is where to mend it.
        throw kel::Error(manifest + ": " + e.what());
    }
    progress.Finish();
    Print(
        "%s: %s; main package %s, second package %s%s; %llu bytes: a bundle the player plays "
        "(run it, or open it with kelPlayer)\n",
        out.c_str(), Count(spec.Entries.size(), "lesson").c_str(),
        Count(spec.Main.size(), "item").c_str(), Count(spec.Second.size(), "item").c_str(),
        spec.HelpFile.empty() ? "" : "; help file",
        static_cast<unsigned long long>(std::filesystem::file_size(out)));
    return 0;
}

}  // namespace

const Command& BuildCommand() {
    static const Command command{
        "build",
        "build MANIFEST --player EXE -o OUT [--force]",
        "a bundle the player plays: the player with the manifest's lessons appended",
        "Reads the JSON manifest (see cli/README.md), appends its lessons, catalogue and help\n"
        "file to a copy of the player executable EXE and writes the result to OUT: a bundle\n"
        "the player plays, to hand to teachers (run it, or open it with kelPlayer).\n"
        "Paths in the manifest are relative to its folder. EXE must be a Linux (ELF) or\n"
        "Windows (PE) program without lessons; a lesson of a type the player does not show is\n"
        "built with a warning. OUT gets the player's file mode and is written only when the\n"
        "whole bundle was; an existing OUT is replaced only with --force.\n",
        {{"--player", true, true}, {"-o", true, true}, kForceOption},
        1,
        1,
        RunBuild,
    };
    return command;
}

}  // namespace kelpack
