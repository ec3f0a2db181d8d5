// kelpack extract: unpacks lessons into a folder exactly as the player places them in its work
// folder, plus the help file.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "BundleView.h"
#include "Command.h"
#include "ContentType.h"
#include "Convert.h"
#include "Error.h"
#include "HelpSegment.h"
#include "Output.h"
#include "OutputFile.h"
#include "PathUtil.h"
#include "Progress.h"
#include "Report.h"

namespace kelpack {

namespace fs = std::filesystem;

namespace {

// The entries named on the command line (numbers from 1), or all of them.
std::vector<const EntryView*> SelectEntries(const BundleView& view,
                                            const std::vector<std::string>& numbers) {
    // With no numbers, every entry is selected in catalogue order, including entries with errors,
    // which the plan turns into failures.
    std::vector<const EntryView*> selected;
    if (numbers.empty()) {
        for (const EntryView& entry : view.Entries())
            selected.push_back(&entry);
        return selected;
    }
    // The set drops duplicates and sorts, so entries run in ascending order whatever the
    // command-line order; for example "3 1 3" selects entries 1 and 3.
    std::set<int32_t> chosen;
    for (const std::string& text : numbers) {
        const std::optional<int32_t> number = kel::TryStrToInt(text);
        // The digit check rejects text such as "+2" or "-1" as a usage error even if TryStrToInt
        // reads a number from it.
        if (!number || text.find_first_not_of("0123456789") != std::string::npos)
            throw UsageError("not an entry number: " + text);
        // The range is checked against the entry count: with 5 entries, "0" and "6" both fail here
        // and nothing is extracted.
        if (*number < 1 || static_cast<size_t>(*number) > view.Entries().size())
            throw kel::Error(kel::Format("%s: no entry %d: the catalogue has %s",
                                         view.Path().c_str(), *number,
                                         EntryCount(view.Entries().size()).c_str()));
        chosen.insert(*number);
    }
    // Entry number n is at index n-1 in Entries.
    for (const int32_t number : chosen)
        selected.push_back(&view.Entries()[static_cast<size_t>(number - 1)]);
    return selected;
}

// What exists already where `item` would unpack below `folder`: its file, or the files of a
// folder item's tree (an existing folder is fine to unpack into).
void ExistingTargets(const kel::TTarnPackageItem& item, const fs::path& folder,
                     std::vector<std::string>& found) {
    // An item with an unsafe name adds nothing here, since ExtractTo refuses such a name itself.
    const auto name =
        kel::SafeLastPathComponent(item.IsFolder() ? item.FolderName() : item.FileName);
    if (!name)
        return;
    const fs::path target = folder / *name;
    std::error_code error;
    // symlink_status does not follow links, so an existing symlink at the target is reported
    // rather than looked through.
    const fs::file_status status = fs::symlink_status(target, error);
    if (!fs::exists(status))
        return;
    // An existing directory for a folder item is descended into, so only its clashing files are
    // reported. A file where the folder would go, or anything where a file item would go, is
    // reported itself.
    if (item.IsFolder() && fs::is_directory(status)) {
        for (const auto& child : item.Children)
            ExistingTargets(*child, target, found);
        return;
    }
    found.push_back(target.string());
}

// Unpacking in two steps: the plan decides what each entry does, so that what would be replaced
// is known before anything is written; then the plan is carried out.
class Extraction {
  public:
    Extraction(const BundleView& view, std::string folder, bool withHelp)
        : FView(view), FFolder(std::move(folder)), FWithHelp(withHelp) {}

    void Plan(const std::vector<const EntryView*>& selected) {
        // unpackers maps each item to the first entry that unpacks it; owners maps each shown path
        // to that same entry.
        std::map<const kel::TTarnPackageItem*, int> unpackers;
        std::map<std::string, int> owners;
        for (const EntryView* entry : selected) {
            Step step{entry, Action::Unpack, 0};
            // Checks in order: a broken entry fails, an item already planned repeats, a shown path
            // already taken is shadowed, otherwise the entry unpacks. For example, entries 2 and 5
            // naming one item give Unpack for 2 and Repeat(2) for 5.
            if (!entry->Error.empty()) {
                step.Kind = Action::Fail;
            } else if (const auto done = unpackers.find(entry->Item); done != unpackers.end()) {
                step = {entry, Action::Repeat, done->second};
            } else if (const auto owner = owners.find(entry->ShownPath); owner != owners.end()) {
                // The player unpacks an item only when its shown file is missing, so of two
                // items with one shown path it shows the first one's file for both.
                step = {entry, Action::Shadowed, owner->second};
            } else {
                // Only unpacking entries claim items and paths, so a repeated or shadowed entry
                // never becomes an owner.
                unpackers.emplace(entry->Item, entry->Number);
                owners.emplace(entry->ShownPath, entry->Number);
            }
            FSteps.push_back(step);
        }
    }

    // The files the plan would replace.
    std::vector<std::string> Replaced() const {
        // Only Unpack steps write files, so only they are checked, and the help target is checked
        // only when help will be unpacked.
        std::vector<std::string> found;
        for (const Step& step : FSteps)
            if (step.Kind == Action::Unpack)
                ExistingTargets(*step.Entry->Item, FFolder, found);
        if (FWithHelp && PathExists(HelpTarget()))
            found.push_back(HelpTarget());
        return found;
    }

    // Carries the plan out; the number of lessons that failed.
    size_t Run() {
        // Steps run in plan order, so the entry a Repeat step names has already been carried out,
        // and FFailed holds it if it failed.
        size_t failed = 0;
        for (const Step& step : FSteps)
            failed += !Carry(step);
        // Help is unpacked after the lessons and is counted apart from them.
        if (FWithHelp)
            FHelpFailed = !UnpackHelp();
        return failed;
    }

    bool HelpFailed() const { return FHelpFailed; }

  private:
    enum class Action { Unpack, Repeat, Shadowed, Fail };
    struct Step {
        const EntryView* Entry;
        Action Kind;
        int Other;  // Repeat: the entry that unpacks the item; Shadowed: the one whose file stays
    };

    std::string HelpTarget() const { return (fs::path(FFolder) / kel::kHelpFileName).string(); }

    bool Carry(const Step& step) {
        const EntryView& entry = *step.Entry;
        // An entry that did not resolve has no item, so its name is empty.
        const std::string name = Printable(entry.Item ? entry.Item->DisplayName() : "");
        const std::string target = Printable((fs::path(FFolder) / entry.ShownPath).string());
        switch (step.Kind) {
            case Action::Fail:
                return Fail(entry, entry.Error);
            case Action::Repeat:
                // A repeat of an entry that failed fails as well, since that item's files were not
                // all written.
                if (FFailed.count(step.Other) != 0)
                    return Fail(entry, kel::Format("its item is that of entry %d, which could "
                                                   "not be unpacked",
                                                   step.Other));
                Print("%d: %s -> %s (unpacked for entry %d)\n", entry.Number, name.c_str(),
                      target.c_str(), step.Other);
                return true;
            case Action::Shadowed:
                PrintWarning(
                    kel::Format("%s: entry %d: %s is where the item of entry %d unpacks "
                                "too; kept that one, as the player would",
                                FView.Path().c_str(), entry.Number,
                                Printable(entry.ShownPath).c_str(), step.Other));
                // A shadowed entry counts as a success and only prints a warning.
                return true;
            case Action::Unpack:
                break;
        }
        std::vector<std::string> failures;
        // ExtractTo keeps writing after a failing file and reports each one through the callback,
        // so failures may hold several reasons for one entry.
        const int result = entry.Item->ExtractTo(
            FFolder, "",
            [this, &name](uint64_t done, uint64_t total) { FProgress.Update(name, done, total); },
            [&failures](const std::string& why) { failures.push_back(why); });
        FProgress.Finish();
        // The execute bit is set only when every file was written.
        if (result == 0)
            MakeProgramExecutable(entry, failures);
        // Any failure, from ExtractTo or from the chmod, marks the entry in FFailed for later
        // Repeat steps and prints each reason on its own line.
        if (!failures.empty()) {
            FFailed.insert(entry.Number);
            for (const std::string& why : failures)
                Fail(entry, why);
            return false;
        }
        Print("%d: %s -> %s\n", entry.Number, name.c_str(), target.c_str());
        return true;
    }

    // The player runs a lesson program from its work folder and gives it the owner's execute
    // permission to do so; an unpacked one gets the same, so that it runs from DIR as well.
    void MakeProgramExecutable(const EntryView& entry, std::vector<std::string>& failures) const {
        // Only a shown file the player runs as a lesson program gets the bit.
        if (kel::PresenterFor(entry.ShownPath) != kel::TPresenter::LessonProgram)
            return;
        const std::string path = (fs::path(FFolder) / entry.ShownPath).string();
        struct stat info {};
        // The permission bits from stat are kept and the owner's execute bit is added; masking
        // with 07777 drops the file-type bits of st_mode. A failure of either call is reported
        // with errno's text.
        if (stat(path.c_str(), &info) != 0 ||
            chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0)
            failures.push_back(kel::Format("%s: cannot make it executable: %s", path.c_str(),
                                           std::strerror(errno)));
    }

    bool UnpackHelp() {
        try {
            // A help failure is printed and recorded in FHelpFailed rather than thrown, so the
            // lessons' results still stand.
            kel::ExtractHelpFile(FView.Path(), FView.Contents().Trailer, HelpTarget());
        } catch (const kel::Error& e) {
            PrintError(Printable(e.what()));
            return false;
        }
        Print("help -> %s\n", HelpTarget().c_str());
        return true;
    }

    // Always returns false, so callers can return its result as the step's outcome.
    bool Fail(const EntryView& entry, const std::string& why) {
        PrintError(kel::Format("%s: entry %d: %s", FView.Path().c_str(), entry.Number,
                               Printable(why).c_str()));
        return false;
    }

    const BundleView& FView;
    std::string FFolder;
    bool FWithHelp;
    bool FHelpFailed = false;
    ProgressBar FProgress;
    std::vector<Step> FSteps;
    std::set<int> FFailed;
};

int RunExtract(const Arguments& args) {
    // The constructor throws only when the file fails the bundle check or its catalogue bytes
    // cannot be read; every other problem is recorded in the view.
    const BundleView view(args.Positional[0]);
    // Without entries there is nothing to number or select, so a catalogue problem stops the
    // command.
    if (!view.CatalogueProblem().empty())
        throw kel::Error(view.CatalogueProblem());
    const std::vector<std::string> numbers(args.Positional.begin() + 1, args.Positional.end());
    const std::vector<const EntryView*> selected = SelectEntries(view, numbers);
    const std::string& folder = args.Value("-o");
    // Help is unpacked only when all entries are extracted and the trailer gives it a nonzero
    // size.
    const bool withHelp = numbers.empty() && view.Contents().Trailer.HelpSize != 0;
    Extraction extraction(view, folder, withHelp);
    // The whole plan exists before anything is written, so the check for existing files covers
    // every target.
    extraction.Plan(selected);
    // Without --force, every existing target is listed and nothing is written, not even the
    // folder.
    if (!args.Has(kForceOption.Name)) {
        const std::vector<std::string> replaced = extraction.Replaced();
        for (const std::string& path : replaced)
            PrintError(Printable(path) + ": exists");
        if (!replaced.empty())
            throw kel::Error(kel::Format("%s: nothing unpacked: give %s to replace what exists",
                                         folder.c_str(), kForceOption.Name.c_str()));
    }
    std::error_code error;
    // The folder and its parents are created only after that check; an existing folder is not an
    // error.
    fs::create_directories(folder, error);
    if (error)
        throw kel::Error(folder + ": cannot create the folder: " + error.message());

    // Entries of a package that cannot be read fail on their own; this says why.
    for (const PackageView* package : {&view.Main(), &view.Second()})
        if (!package->Problem.empty())
            PrintWarning(package->Problem);
    const size_t failed = extraction.Run();
    if (failed != 0)
        PrintError(kel::Format("%s: %zu of %s could not be unpacked", view.Path().c_str(), failed,
                               Count(selected.size(), "lesson").c_str()));
    // The exit status is 1 when any lesson or the help file failed; the lessons that were unpacked
    // stay in place.
    return failed != 0 || extraction.HelpFailed() ? 1 : 0;
}

}  // namespace

// Returns a single static Command, built on the first call.
const Command& ExtractCommand() {
    static const Command command{
        "extract",
        "extract BUNDLE -o DIR [ENTRY...] [--force]",
        "the lessons and the help file unpacked as the player places them",
        "Unpacks the item of every catalogue entry, or of the entries numbered ENTRY (from 1),\n"
        "into DIR exactly as the player places them in its work folder: a file item as\n"
        "DIR/name, a folder item as DIR/folder/... An item named by several entries is\n"
        "unpacked once. Without ENTRY arguments the help file is unpacked too, as\n"
        "DIR/应用指南.chm, when the bundle has one. Lesson programs get the owner's execute\n"
        "permission, as the player gives them. The unpacked files are the lessons as the\n"
        "player shows them, to look at, mend or build into a new bundle.\n"
        "DIR may exist; when a file to be written exists in it, nothing is unpacked unless\n"
        "--force is given, which replaces such files. A line on stdout names each lesson\n"
        "unpacked; a lesson that fails is reported on stderr naming its entry, the file and\n"
        "the reason, the others are still unpacked, and the exit status is then 1.\n",
        {{"-o", true, true}, kForceOption},
        1,
        SIZE_MAX,
        RunExtract,
    };
    return command;
}

}  // namespace kelpack
