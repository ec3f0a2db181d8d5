/*
 * Holds one played bundle's state: its path, two package readers placed at the trailer's main and
 * second segments, the help segment's position, and the catalogue with a current entry node.
 * ApplyTrailer sets path and readers and writes the catalogue file; OpenCatalogue opens the
 * packages at that path and points at the first entry. Navigation then moves the node among its
 * siblings, and ResolveEntry unpacks the current entry's file into the work folder when needed.
 * CleanUp closes the catalogue and deletes its file, the temp folder's *.ept files and the work
 * folder.
 */
#include "LessonSession.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Error.h"
#include "HelpSegment.h"

namespace kel {

namespace {

// The core reads the help segment where a trailer's fields place it; the session keeps its
// position from the start of the file (MainOffset plus HelpOffset, which may pass 32 bits).
TBundleTrailer HelpSegmentOf(uint64_t offset, uint64_t size) {
    TBundleTrailer trailer;
    // MainOffset takes up to UINT32_MAX and HelpOffset the rest, so their sum is the offset again:
    // 5000000000 gives 4294967295 and 705032705.
    trailer.MainOffset = static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX));
    trailer.HelpOffset = static_cast<uint32_t>(offset - trailer.MainOffset);
    trailer.HelpSize = static_cast<uint32_t>(size);
    return trailer;
}

std::string UnusableFileNameText(const TTarnPackageItem& item) {
    return "The lesson '" + item.DisplayName() + "' has a file name that cannot be used";
}

bool FileExists(const std::string& path) {
    std::error_code unused;
    return std::filesystem::exists(path, unused);
}

std::unique_ptr<TTarnPackageFile> PackageReader() {
    // Every reader is given the package signature before it opens anything.
    auto package = std::make_unique<TTarnPackageFile>();
    package->SetSignature(kPackageSignature);
    return package;
}

}  // namespace

TLessonSession::TLessonSession(std::string tempDir, TDelete shellDelete)
    : FTempDir(std::move(tempDir)),
      FShellDelete(std::move(shellDelete)),
      FMainPackage(PackageReader()),
      FSecondPackage(PackageReader()) {}

std::string TLessonSession::WorkFolder() const {
    return FTempDir + kWorkFolderName;
}

std::string TLessonSession::CatalogueFile() const {
    return FTempDir + kCatalogueFileName;
}

void TLessonSession::ClearWorkFolder() {
    FShellDelete(WorkFolder());
}

// New readers each time: a bundle without a second package must not keep another bundle's tree.
void TLessonSession::ApplyTrailer(const std::string& path, const TBundleContents& bundle) {
    const TBundleTrailer& trailer = bundle.Trailer;
    FBundlePath = path;
    FMainPackage = PackageReader();
    FMainPackage->SetEmbedded(trailer.MainOffset, trailer.MainSize);
    FSecondPackage = PackageReader();
    FSecondPackage->SetEmbedded(trailer.SecondOffset, trailer.SecondSize);
    FHelpOffset = uint64_t{trailer.MainOffset} + trailer.HelpOffset;
    FHelpSize = trailer.HelpSize;

    // Truncates an earlier bundle's catalogue; the check after close catches failures of both
    // write and close.
    std::ofstream out(CatalogueFile(), std::ios::binary | std::ios::trunc);
    out.write(bundle.Catalogue.data(), static_cast<std::streamsize>(bundle.Catalogue.size()));
    out.close();
    if (!out)
        throw Error("Cannot write the catalogue file " + CatalogueFile());
}

void TLessonSession::LoadCatalogue(const std::string& path) {
    XMLDoc = TCatalogue::LoadFromFile(path);
}

void TLessonSession::OpenCatalogue() {
    FCurrentNode = XMLDoc.DocumentElement();
    FMainPackage->Open(FBundlePath);
    // A second package of size zero is not opened at all.
    if (FSecondPackage->PackageSize() != 0)
        FSecondPackage->Open(FBundlePath);
    FCurrentNode = XMLDoc.FirstEntry();
}

void TLessonSession::CloseCatalogue() {
    FCurrentNode = {};
    XMLDoc.Close();
}

void TLessonSession::ResolveEntry() {
    if (FCurrentNode.IsNull())
        throw Error("The catalogue lists no lesson");
    TTarnPackageItem& item =
        kel::ResolveEntry(ReadEntryRef(FCurrentNode), *FMainPackage, *FSecondPackage);
    FCurrentFile = ShownFilePath(item, WorkFolder());
    // ShownFilePath gives an empty path for a name that cannot be used, which is an error for the
    // entry being shown.
    if (FCurrentFile.empty())
        throw Error(UnusableFileNameText(item));
    // Unpacked only when the file is not there yet, so returning to an entry uses the earlier
    // copy.
    if (!FileExists(FCurrentFile))
        item.ExtractTo(WorkFolder());
    FStyle = item.Attribute("style");
    FWritingText = item.Attribute("UserWriting");
    // UserWriting is preferred; Writing is used only when UserWriting is empty.
    if (FWritingText.empty())
        FWritingText = item.Attribute("Writing");
}

void TLessonSession::ForEachEntryItem(
    const std::function<void(const TTarnPackageItem* item, const std::string& problem)>& each) {
    for (TCatalogueNode entry = XMLDoc.FirstEntry(); !entry.IsNull(); entry = entry.NextSibling()) {
        const TTarnPackageItem* item = nullptr;
        std::string problem;
        // Errors are caught per entry so one bad entry does not end the walk; item stays null when
        // resolving threw, and problem is empty only for a usable entry.
        try {
            item = &kel::ResolveEntry(ReadEntryRef(entry), *FMainPackage, *FSecondPackage);
            if (ShownFilePath(*item, WorkFolder()).empty())
                problem = UnusableFileNameText(*item);
        } catch (const std::exception& error) {
            problem = error.what();
        }
        each(item, problem);
    }
}

std::vector<std::string> TLessonSession::EntryFiles() {
    // Entries that cannot be shown are left out here; showing one reports it.
    std::vector<std::string> files;
    ForEachEntryItem([&](const TTarnPackageItem* item, const std::string& problem) {
        if (problem.empty())
            files.push_back(ShownFilePath(*item, WorkFolder()));
    });
    return files;
}

std::vector<TEntryTitle> TLessonSession::EntryTitles() {
    std::vector<TEntryTitle> titles;
    ForEachEntryItem([&](const TTarnPackageItem* item, const std::string& problem) {
        // Every entry yields a title, broken or not, so positions here match those of EntryIndex
        // and MoveTo; an unresolved entry has an empty name.
        titles.push_back({item ? item->DisplayName() : std::string(), problem});
    });
    return titles;
}

std::string TLessonSession::PackageGuid() const {
    return FMainPackage->Header().GuidText();
}

uint32_t TLessonSession::PackageSize() const {
    return FMainPackage->PackageSize();
}

bool TLessonSession::MovePrevious() {
    TCatalogueNode previous =
        FCurrentNode.IsNull() ? TCatalogueNode() : FCurrentNode.PreviousSibling();
    if (previous.IsNull())
        return false;
    FCurrentNode = previous;
    return true;
}

bool TLessonSession::MoveNext() {
    TCatalogueNode next = FCurrentNode.IsNull() ? TCatalogueNode() : FCurrentNode.NextSibling();
    if (next.IsNull())
        return false;
    FCurrentNode = next;
    return true;
}

bool TLessonSession::HasPrevious() const {
    return !FCurrentNode.IsNull() && !FCurrentNode.PreviousSibling().IsNull();
}

bool TLessonSession::HasNext() const {
    return !FCurrentNode.IsNull() && !FCurrentNode.NextSibling().IsNull();
}

int TLessonSession::EntryIndex() const {
    if (FCurrentNode.IsNull())
        return -1;
    int index = 0;
    // Counts siblings from the first entry up to the current node; should it not be among them,
    // the number of all entries comes back.
    for (TCatalogueNode node = XMLDoc.FirstEntry(); !node.IsNull() && node != FCurrentNode;
         node = node.NextSibling())
        ++index;
    return index;
}

bool TLessonSession::MoveTo(int index) {
    // A negative index starts from a null node and fails; an index past the last entry fails too,
    // and either way the current node stays.
    TCatalogueNode entry = index < 0 ? TCatalogueNode() : XMLDoc.FirstEntry();
    for (int i = 0; i < index && !entry.IsNull(); ++i)
        entry = entry.NextSibling();
    if (entry.IsNull())
        return false;
    FCurrentNode = entry;
    return true;
}

std::string TLessonSession::HelpFile() {
    const std::string helpFile = WorkFolder() + kHelpFileName;
    // An earlier extraction is reused; without a help segment the result is empty.
    if (FileExists(helpFile))
        return helpFile;
    if (FHelpSize == 0)
        return {};
    // No lesson may have been unpacked yet, so the work folder may not be there.
    std::filesystem::create_directories(WorkFolder());
    ExtractHelpFile(FBundlePath, HelpSegmentOf(FHelpOffset, FHelpSize), helpFile);
    return helpFile;
}

void TLessonSession::CleanUp() {
    CloseCatalogue();
    // The catalogue is closed before its file is removed.
    std::remove(CatalogueFile().c_str());
    FShellDelete(FTempDir + "*.ept");
    FShellDelete(WorkFolder());
}

}  // namespace kel
