// kelpack pack: a stand-alone package file of a folder's content.

#include <filesystem>

#include "Command.h"
#include "Error.h"
#include "FolderItems.h"
#include "HeaderInfo.h"
#include "Output.h"
#include "OutputFile.h"
#include "Progress.h"
#include "Writer.h"

namespace kelpack {

namespace fs = std::filesystem;

namespace {

int RunPack(const Arguments& args) {
    const std::string& dir = args.Positional[0];
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    if (!fs::exists(status))
        throw kel::Error(dir + ": no such folder");
    if (!fs::is_directory(status))
        throw kel::Error(dir +
                         ": not a folder: pack takes a folder of lesson files (to make a bundle "
                         "of lesson files, write a manifest for \"kelpack build\")");
    fs::path folder = fs::absolute(dir).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::vector<kel::PackageItemSpec> items =
        FolderContents(folder, folder.filename().string(), true);
    const std::string& out = args.Value("-o");
    RequireNewOrForced(out, args);
    ProgressBar progress;
    kel::WritePackageFile(out, items, NewPackageHeader("", ""),
                          [&progress](const std::string& what, uint64_t done, uint64_t total) {
                              progress.Update(what, done, total);
                          });
    progress.Finish();
    Print(
        "%s: %s; %llu bytes: a package file, as the authoring tool keeps lessons; the player "
        "does not play it (\"kelpack build\" makes a bundle it plays)\n",
        out.c_str(), Count(items.size(), "item").c_str(),
        static_cast<unsigned long long>(fs::file_size(out)));
    return 0;
}

}  // namespace

const Command& PackCommand() {
    static const Command command{
        "pack",
        "pack DIR -o FILE.ept [--force]",
        "a package file of a folder, the authoring tool's form (not played; see build)",
        "Writes a stand-alone package file: every file directly in DIR becomes a top-level\n"
        "item, every sub-folder a folder item with its content; all are stored compressed.\n"
        "A folder's shown file is index.html, else index.htm, else its first file by name.\n"
        "FILE.ept is a package as the original authoring tool keeps lessons, and as each of a\n"
        "bundle's packages is stored: the player does not play it, and info, list, extract and\n"
        "verify read bundles, not package files. To make a bundle the player plays, use build.\n"
        "An existing FILE.ept is replaced only with --force.\n",
        {{"-o", true, true}, kForceOption},
        1,
        1,
        RunPack,
    };
    return command;
}

}  // namespace kelpack
