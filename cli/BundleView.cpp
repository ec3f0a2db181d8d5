/*
 * Opens a bundle in the order the player reads it. The trailer is checked first, then the contents
 * are read, each present package is opened from its offset and size inside the bundle file, and
 * the catalogue's entries are resolved to items. The constructor runs these steps in that order
 * because resolving entries needs both package files opened. Failures after the trailer check do
 * not stop the rest. They are stored in the package views, in the catalogue problem and in each
 * entry's Error, and Problems gathers them afterwards.
 */
#include "BundleView.h"

#include <cstring>

#include "Error.h"
#include "InputFile.h"
#include "Output.h"

namespace kelpack {

namespace {

// The trailer and the catalogue of a file that passes the player's check for a bundle. A package
// file is told apart, since "kelpack pack" writes one and it looks like lessons.
kel::TBundleContents ReadPlausibleBundle(const std::string& path) {
    {
        // The block ends this file's lifetime before ReadBundle reads the same path again.
        const kel::InputFile file(path);
        try {
            kel::ReadPlausibleTrailer(file);
        } catch (const kel::Error& e) {
            // When the trailer check fails, the first kSignatureSize bytes are compared with the
            // package signature, and a match adds a hint that the file is a package rather than a
            // bundle. A short read keeps the original error.
            char signature[kel::kSignatureSize];
            if (file.ReadAt(0, reinterpret_cast<uint8_t*>(signature), sizeof signature) &&
                std::memcmp(signature, kel::kLessonPackageSignature, sizeof signature) == 0)
                throw kel::Error(std::string(e.what()) +
                                 "; it is a package file, the kind \"kelpack pack\" writes: "
                                 "\"kelpack build\" makes a bundle of lessons");
            // Any other file rethrows the trailer error unchanged.
            throw;
        }
    }
    return kel::ReadBundle(path);
}

}  // namespace

BundleView::BundleView(const std::string& path)
    : FPath(path), FContents(ReadPlausibleBundle(path)) {
    const kel::TBundleTrailer& t = FContents.Trailer;
    FMain.Role = "main package";
    FMain.Offset = t.MainOffset;
    FMain.Size = t.MainSize;
    FMain.Present = true;
    FSecond.Role = "second package";
    FSecond.Offset = t.SecondOffset;
    FSecond.Size = t.SecondSize;
    // The second package is optional: a zero size in the trailer marks it absent and it is not
    // opened, while the main package is always opened.
    FSecond.Present = t.SecondSize != 0;
    for (PackageView* package : {&FMain, &FSecond})
        if (package->Present)
            OpenPackage(*package);
    // Entries are resolved against both package files, so this must follow the OpenPackage calls.
    ReadEntries();
}

void BundleView::OpenPackage(PackageView& package) {
    package.File.SetSignature(kel::kLessonPackageSignature);
    package.File.SetEmbedded(package.Offset, package.Size);
    try {
        // A -2 from Open means a signature mismatch, which does not throw, so it is turned into a
        // problem here. Other failures throw and their message is stored as it is. Either way the
        // constructor goes on.
        if (package.File.Open(FPath) == -2)
            package.Problem = kel::Format("%s: %s at %u: the signature is \"%s\", not \"%s\"",
                                          FPath.c_str(), package.Role.c_str(), package.Offset,
                                          Printable(package.File.Header().SignatureText()).c_str(),
                                          kel::kLessonPackageSignature);
    } catch (const kel::Error& e) {
        package.Problem = e.what();
    }
}

void BundleView::ReadEntries() {
    kel::TCatalogue catalogue;
    // A catalogue that cannot be parsed records why and leaves FEntries empty.
    try {
        catalogue = kel::TCatalogue::LoadFromMemory(FContents.Catalogue, FPath + ": catalogue");
    } catch (const kel::Error& e) {
        FCatalogueProblem = e.what();
        return;
    }
    // Numbers count from 1 in sibling order; these are the numbers extract takes on its command
    // line.
    int number = 1;
    for (kel::TCatalogueNode node = catalogue.FirstEntry(); !node.IsNull();
         node = node.NextSibling())
        FEntries.push_back(ResolveEntryView(node, number++));
    // A parsed catalogue with no entries is a problem too, so CatalogueProblem is set in both
    // cases.
    if (FEntries.empty())
        FCatalogueProblem = FPath + ": the catalogue has no entries";
}

EntryView BundleView::ResolveEntryView(const kel::TCatalogueNode& node, int number) {
    EntryView entry;
    entry.Number = number;
    entry.IdText = node.Attribute("ID");
    entry.SystemText = node.Attribute("System");
    try {
        // ReadEntryRef may throw before Ref is set, so the hints below test Ref first. A ref that
        // was read but does not resolve is explained by its package: either an absent second
        // package or one that failed to open.
        entry.Ref = kel::ReadEntryRef(node);
        entry.Item = &kel::ResolveEntry(*entry.Ref, FMain.File, FSecond.File);
    } catch (const kel::Error& e) {
        entry.Error = e.what();
        if (entry.Ref && !PackageOf(*entry.Ref).Present)
            entry.Error += ": the bundle has no second package";
        else if (entry.Ref && !PackageOf(*entry.Ref).Problem.empty())
            entry.Error += ": the " + PackageOf(*entry.Ref).Role + " could not be read";
        return entry;
    }
    // An empty shown path means there is no safe name to unpack to. The entry keeps its Item but
    // gets an Error, so extract treats it as failed.
    entry.ShownPath = kel::ShownFilePath(*entry.Item, "");
    if (entry.ShownPath.empty() && entry.Item->IsFolder())
        entry.Error = kel::Format(
            "the folder item has no safe names for its folder and shown file (\"%s\", \"%s\")",
            Printable(entry.Item->FilePath).c_str(), Printable(entry.Item->MainFileName).c_str());
    else if (entry.ShownPath.empty())
        entry.Error = kel::Format("the file item has no safe name to unpack to (\"%s\")",
                                  Printable(entry.Item->FileName).c_str());
    return entry;
}

// System entries belong to the main package, all others to the second.
const PackageView& BundleView::PackageOf(const kel::TEntryRef& ref) const {
    return ref.System ? FMain : FSecond;
}

// Order: main package, second package, catalogue, then entries in catalogue order. Only entry
// errors get the bundle path and number added here; the other problems already name the file.
std::vector<std::string> BundleView::Problems() const {
    std::vector<std::string> problems;
    for (const std::string* problem : {&FMain.Problem, &FSecond.Problem, &FCatalogueProblem})
        if (!problem->empty())
            problems.push_back(*problem);
    for (const EntryView& entry : FEntries)
        if (!entry.Error.empty())
            problems.push_back(
                kel::Format("%s: entry %d: %s", FPath.c_str(), entry.Number, entry.Error.c_str()));
    return problems;
}

}  // namespace kelpack
