// kelpack verify: a bundle checked as extraction would find it, without writing anything.

#include "BundleView.h"
#include "Command.h"
#include "Error.h"
#include "HelpSegment.h"
#include "Output.h"
#include "PathUtil.h"
#include "Progress.h"
#include "Report.h"

namespace kelpack {

namespace {

// One item that failed its check, kept so the text line, the JSON document and the stderr messages
// all describe it the same way.
struct DamagedItem {
    std::string Package;    // "main" or "second"
    std::vector<int> Path;  // indexes from the package's top level down
    std::string Name;       // display name
    std::string UnpacksTo;  // file or folder name
    std::string Problem;
};

// Walks both packages and the help segment for one BundleView. Run must be called first: Problems,
// ToJson and PrintSummary only read what it gathered, and before it every item count is zero.
class Verification {
  public:
    explicit Verification(const BundleView& view) : FView(view) {}

    void Run() {
        // Packages that are absent or unreadable are not walked; their problems already come from
        // the view.
        for (const PackageView* package : {&FView.Main(), &FView.Second()})
            if (package->Present && package->Problem.empty())
                CheckChildren(package->File.Root(), package == &FView.Main() ? "main" : "second",
                              {});
        const kel::TBundleTrailer& trailer = FView.Contents().Trailer;
        // The help segment is checked only when the trailer gives it a size; a kel::Error is kept
        // as the problem instead of ending the run.
        if (trailer.HelpSize != 0) {
            try {
                kel::CheckHelpSegment(FView.Path(), trailer);
            } catch (const kel::Error& e) {
                FHelpProblem = e.what();
            }
        }
    }

    // Every problem, each naming the bundle: the packages', the items', the catalogue's and
    // the entries', the help segment's.
    std::vector<std::string> Problems() const {
        // The view's own problems come first, then damaged items in the order they were found,
        // then the help segment's.
        std::vector<std::string> problems = FView.Problems();
        for (const DamagedItem& item : FDamaged)
            problems.push_back(FView.Path() + ": " + ItemLabel(item) + ": " + item.Problem);
        if (!FHelpProblem.empty())
            problems.push_back(FHelpProblem);
        return problems;
    }

    Json ToJson() const {
        Json damaged = Json::array();
        for (const DamagedItem& item : FDamaged)
            damaged.push_back({{"package", item.Package},
                               {"path", item.Path},
                               {"name", item.Name},
                               {"unpacksTo", item.UnpacksTo},
                               {"problem", item.Problem}});
        Json entries = Json::array();
        for (const EntryView& entry : FView.Entries())
            if (!entry.Error.empty())
                entries.push_back({{"number", entry.Number}, {"error", entry.Error}});
        // "sound" is true exactly when this list is empty, so it always agrees with the exit
        // status of RunVerify.
        const std::vector<std::string> problems = Problems();
        const kel::TBundleTrailer& trailer = FView.Contents().Trailer;
        // Each package is null when absent, otherwise an object whose "problem" is null when it
        // read cleanly.
        Json packages;
        for (const PackageView* package : {&FView.Main(), &FView.Second()})
            packages[package == &FView.Main() ? "main" : "second"] =
                !package->Present
                    ? Json(nullptr)
                    : Json{{"problem",
                            package->Problem.empty() ? Json(nullptr) : Json(package->Problem)}};
        return {
            {"format", kJsonFormat},
            {"file", FView.Path()},
            {"sound", problems.empty()},
            {"packages", packages},
            {"itemCount", FItemCount},
            {"damagedItems", damaged},
            {"entryCount", FView.Entries().size()},
            {"catalogueProblem",
             FView.CatalogueProblem().empty() ? Json(nullptr) : Json(FView.CatalogueProblem())},
            {"unresolvedEntries", entries},
            {"help",
             trailer.HelpSize == 0
                 ? Json(nullptr)
                 : Json{{"size", trailer.HelpSize},
                        {"problem", FHelpProblem.empty() ? Json(nullptr) : Json(FHelpProblem)}}},
            {"problems", problems},
        };
    }

    void PrintSummary() const {
        // Worked out from Problems() again, so the word printed matches what is reported on
        // stderr.
        const bool sound = Problems().empty();
        const kel::TBundleTrailer& trailer = FView.Contents().Trailer;
        Print("%s: %s: %s checked, %s damaged; %s, %d not resolved; %s\n", FView.Path().c_str(),
              sound ? "sound" : "damaged", Count(FItemCount, "item").c_str(),
              Count(FDamaged.size(), "item").c_str(), EntryCount(FView.Entries().size()).c_str(),
              UnresolvedCount(FView),
              trailer.HelpSize == 0  ? "no help segment"
              : FHelpProblem.empty() ? "help segment sound"
                                     : "help segment damaged");
    }

  private:
    void CheckChildren(const kel::TTarnPackageItem& parent, const std::string& package,
                       const std::vector<int>& path) {
        for (int i = 0; i < parent.ChildCount(); ++i) {
            // Each child gets its own copy of the path, so siblings never share or add to each
            // other's indexes.
            std::vector<int> childPath = path;
            childPath.push_back(i);
            Check(parent.Child(i), package, childPath);
        }
    }

    // An item extracts when its name is safe to unpack to and, for a file item, its stored data
    // reads (and inflates, checksum included) to the end.
    void Check(const kel::TTarnPackageItem& item, const std::string& package,
               const std::vector<int>& path) {
        // Folders are counted too, so the checked count covers every item in the tree.
        ++FItemCount;
        const std::string wanted = item.IsFolder() ? item.FolderName() : item.FileName;
        const std::string name = item.DisplayName();
        std::string problem;
        // A name that is not safe is reported without reading the data; a folder with such a name
        // is still walked below.
        if (!kel::SafeLastPathComponent(wanted))
            problem = kel::Format("\"%s\" is no safe name to unpack to", wanted.c_str());
        else if (!item.IsFolder())
            problem = item.CheckStoredData([this, &name](uint64_t done, uint64_t total) {
                FProgress.Update(name, done, total);
            });
        // Ends the bar's line after every item so that the next item starts on a fresh line; it
        // does nothing when no bar was drawn.
        FProgress.Finish();
        if (!problem.empty())
            FDamaged.push_back(
                {package, path, name, kel::LastPathComponent(wanted), std::move(problem)});
        if (item.IsFolder())
            CheckChildren(item, package, path);
    }

    static std::string ItemLabel(const DamagedItem& item) {
        std::string label = item.Package + " package item ";
        for (const int index : item.Path)
            label += kel::Format("[%d]", index);
        return label + " " + Printable(item.Name) + " (" + Printable(item.UnpacksTo) + ")";
    }

    const BundleView& FView;
    // One bar for the whole run; its destructor ends a line still drawn.
    ProgressBar FProgress;
    size_t FItemCount = 0;
    std::vector<DamagedItem> FDamaged;
    std::string FHelpProblem;
};

int RunVerify(const Arguments& args) {
    const BundleView view(args.Positional[0]);
    Verification verification(view);
    verification.Run();
    // Either the JSON document or the one summary line goes to standard output, never both.
    if (args.Has("--json"))
        PrintJson(verification.ToJson());
    else
        verification.PrintSummary();
    // The problems go to stderr after the report in both modes, made printable first.
    const std::vector<std::string> problems = verification.Problems();
    for (const std::string& problem : problems)
        PrintError(Printable(problem));
    return problems.empty() ? 0 : 1;
}

}  // namespace

const Command& VerifyCommand() {
    static const Command command{
        "verify",
        "verify BUNDLE [--json]",
        "a bundle checked as extraction would find it, writing nothing",
        "Reads the trailer, both packages and the catalogue, reads every item's stored data\n"
        "to its end and inflates every compressed one to nowhere, which checks the zlib\n"
        "stream's own Adler-32 checksum (a damaged stored block inflates to the right size;\n"
        "only the checksum tells), resolves every catalogue entry and inflates the help\n"
        "segment. It takes about as long as extraction and as little memory; additional\n"
        "files (thumbnails), which the player never reads, are not checked.\n"
        "Prints one line: sound or damaged, with the counts; --json prints a document with\n"
        "every damaged item, entry and segment. Each problem is reported on stderr, naming\n"
        "the item (package, index path, name), the entry or the segment. Exit status 0 when\n"
        "all is sound, 1 otherwise: fit for scripts that check bundles before handing them on.\n",
        {{"--json", false, false}},
        1,
        1,
        RunVerify,
    };
    return command;
}

}  // namespace kelpack
