#pragma once
// The lessons of one bundle as the player walks them, without any window: the bundle's packages
// placed where its trailer says, the catalogue written to the catalogue file and loaded from it,
// the current entry and the moves among its siblings, each entry's file unpacked into the work
// folder, the help file, and the temporary files deleted again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "TarnZLib.h"
#include "Trailer.h"

namespace kel {

// The folder inside the private temporary folder where lesson files are unpacked.
inline constexpr char kWorkFolderName[] = "Korvat_ZR/";
inline constexpr char kCatalogueFileName[] = "TeachMaterial.xml";
inline constexpr char kPackageSignature[] = "EPT_Korvat";

// A catalogue entry as a list of the lessons names it: its item's display name (empty when no
// item is found), and why it cannot be shown (empty when it can), in the general error report's
// words.
struct TEntryTitle {
    std::string Name;
    std::string Problem;
};

class TLessonSession {
  public:
    // Deletes a file, or a folder with everything in it, without following links; wildcards in
    // the last component are matched like the shell does (the player's ShellDelete).
    using TDelete = std::function<bool(const std::string& path)>;

    // `tempDir` ends in "/"; the session's temporary files all lie in it.
    TLessonSession(std::string tempDir, TDelete shellDelete);

    const std::string& BundlePath() const { return FBundlePath; }
    std::string WorkFolder() const;     // TempDir + "Korvat_ZR/"
    std::string CatalogueFile() const;  // TempDir + "TeachMaterial.xml"

    // Deletes the work folder, with everything in it, as an earlier run may have left it.
    void ClearWorkFolder();
    // Takes the bundle of `path`, read by ReadBundle: fresh package readers placed where its
    // trailer says, the help segment's place kept, and its catalogue written to the catalogue
    // file. Throws when the catalogue file cannot be written.
    void ApplyTrailer(const std::string& path, const TBundleContents& bundle);
    // Loads the catalogue file into XMLDoc; throws when it does not parse.
    void LoadCatalogue(const std::string& path);
    // Opens the packages (the second one only when it has a size) and goes to the first entry.
    void OpenCatalogue();
    void CloseCatalogue();

    // Finds the current entry's package item, unpacks its file into the work folder unless it
    // is there already, and reads its style and writing text. Throws with the texts of the
    // general error report: no current entry, a bad ID or System, an item that is not there, an
    // unusable file name.
    void ResolveEntry();
    // Where ResolveEntry would place each entry's file, in catalogue order, nothing unpacked;
    // entries that cannot be resolved are left out (they are reported when they are shown).
    std::vector<std::string> EntryFiles();
    // Every entry, in catalogue order, named by its item; nothing unpacked.
    std::vector<TEntryTitle> EntryTitles();
    // Move FCurrentNode to its previous or next sibling; false, changing nothing, when there is
    // none (or no current entry).
    bool MovePrevious();
    bool MoveNext();
    bool HasPrevious() const;
    bool HasNext() const;
    // The catalogue's entries, the current one's place among them (from 0; -1: none), and a move
    // to the entry at `index`; false, changing nothing, when there is none there.
    int EntryCount() const { return XMLDoc.EntryCount(); }
    int EntryIndex() const;
    bool MoveTo(int index);

    // The main package's GUID ("{...}") and size, which tell one bundle's lessons from another's
    // whatever the file is called or which player carries them.
    std::string PackageGuid() const;
    uint32_t PackageSize() const;

    bool HasCurrentEntry() const { return !FCurrentNode.IsNull(); }
    const std::string& CurrentFile() const { return FCurrentFile; }
    const std::string& Style() const { return FStyle; }
    // "UserWriting", else "Writing", of the current entry's item.
    const std::string& WritingText() const { return FWritingText; }

    // The help file in the work folder, unpacked from the bundle the first time; empty when the
    // bundle carries none. Throws when it cannot be unpacked.
    std::string HelpFile();

    // The end of the session: the catalogue closed, the catalogue file, TempDir + "*.ept" and
    // the work folder deleted. Failing deletes are silent.
    void CleanUp();

  private:
    // Calls `each` for every entry, in catalogue order, with its item, or with none when it
    // names none, and why the entry cannot be shown (empty when it can).
    void ForEachEntryItem(
        const std::function<void(const TTarnPackageItem* item, const std::string& problem)>& each);

    std::string FTempDir;
    TDelete FShellDelete;
    std::string FBundlePath;
    TCatalogue XMLDoc;
    TCatalogueNode FCurrentNode;
    std::string FStyle;
    std::string FCurrentFile;
    std::string FWritingText;
    std::unique_ptr<TTarnPackageFile> FMainPackage;
    std::unique_ptr<TTarnPackageFile> FSecondPackage;
    uint64_t FHelpOffset = 0;
    uint64_t FHelpSize = 0;
};

}  // namespace kel
