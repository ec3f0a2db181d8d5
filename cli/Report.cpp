/*
 * Turns a BundleView into the reports of "info" and "list", once as aligned text for people and
 * once as JSON for scripts. SummaryJson and PrintSummary cover the trailer, the segments, the
 * package headers and the counts; ListingJson starts from SummaryJson and adds each readable
 * package's item tree and every catalogue entry, while PrintListing prints the trees and entries.
 * A package's header and items are touched only when it is present and its Problem is empty, so an
 * unreadable package is reported without reading it. Text output passes names through Printable;
 * JSON keeps raw strings and leaves bad UTF-8 to PrintJson.
 */
#include "Report.h"

#include "Convert.h"
#include "Error.h"
#include "Gbk.h"
#include "HeaderInfo.h"
#include "Output.h"
#include "PathUtil.h"

namespace kelpack {

namespace {

// A NUL-padded header text field, decoded from GBK; its raw bytes when it does not decode.
template <size_t N>
std::string HeaderText(const std::array<char, N>& field) {
    // All N bytes are copied, then cut at the first NUL: an 8-byte field "abc" followed by five
    // NULs gives "abc", and a field with no NUL keeps all 8 bytes.
    std::string text(field.data(), N);
    text.resize(text.find('\0') == std::string::npos ? N : text.find('\0'));
    try {
        // A field that is not valid GBK throws kel::Error, and the raw bytes are then shown
        // through Printable instead of failing the report.
        return kel::GbkToUtf8(text);
    } catch (const kel::Error&) {
        return Printable(text);
    }
}

// A folder unpacks to its folder name; a file unpacks to the last component of its stored
// FileName, so any directory part stored with it is not shown here.
std::string UnpacksTo(const kel::TTarnPackageItem& item) {
    return item.IsFolder() ? item.FolderName() : kel::LastPathComponent(item.FileName);
}

std::string ItemCount(const kel::TTarnPackageItem& parent) {
    return Count(static_cast<size_t>(parent.ChildCount()), "item");
}

// An absent package is JSON null; an unreadable one gets only its offset, size and problem,
// because its header and root are not read when Problem is set.
Json PackageJson(const PackageView& package) {
    if (!package.Present)
        return nullptr;
    Json json{{"offset", package.Offset}, {"size", package.Size}};
    if (!package.Problem.empty()) {
        json["problem"] = package.Problem;
        return json;
    }
    const kel::TPackageHeader& header = package.File.Header();
    json["signature"] = header.SignatureText();
    json["description"] = HeaderText(header.Description);
    json["version"] = HeaderText(header.Version);
    json["date"] = FormatPackageDate(header.DateTime);
    json["guid"] = header.GuidText();
    json["itemCount"] = package.File.Root().ChildCount();
    return json;
}

// Declared ahead because ItemJson and ItemsJson recurse into each other, one level of the tree per
// call.
Json ItemsJson(const kel::TTarnPackageItem& parent);

// `index` is the item's position under its parent; files and folders carry different keys, and a
// folder carries its children.
Json ItemJson(const kel::TTarnPackageItem& item, int index) {
    Json json{{"index", index},
              {"name", item.DisplayName()},
              {"element", item.Name},
              {"kind", item.IsFolder() ? "folder" : "file"},
              {"unpacksTo", UnpacksTo(item)},
              {"fileName", item.FileName}};
    if (item.IsFolder()) {
        json["filePath"] = item.FilePath;
        json["mainFileName"] = item.MainFileName;
    } else {
        json["size"] = item.FileSize;
        json["position"] = item.FilePosition;
        json["compressed"] = item.Compress;
    }
    // The "additional" object appears only when there is an additional file name or a nonzero
    // size.
    if (item.OdditionalSize != 0 || !item.OdditionalFile.empty())
        json["additional"] = {{"file", item.OdditionalFile},
                              {"size", item.OdditionalSize},
                              {"position", item.OdditionalPosition}};
    // Always an array, empty when the item has no attributes; the name at index i pairs with the
    // value at index i.
    json["attributes"] = Json::array();
    for (size_t i = 0; i < item.AttributeNames.size(); ++i)
        json["attributes"].push_back(
            {{"name", item.AttributeNames[i]}, {"value", item.AttributeValues[i]}});
    if (item.IsFolder())
        json["children"] = ItemsJson(item);
    return json;
}

Json ItemsJson(const kel::TTarnPackageItem& parent) {
    Json items = Json::array();
    for (int i = 0; i < parent.ChildCount(); ++i)
        items.push_back(ItemJson(parent.Child(i), i));
    return items;
}

// Null when the attribute is missing, so a script can tell a missing attribute from an empty one.
Json OptionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// The attribute texts as they stand, and beside them the number and the truth value the player
// reads from them, where they read as such.
Json EntryJson(const EntryView& entry) {
    Json json{{"number", entry.Number},
              {"ID", OptionalText(entry.IdText)},
              {"System", OptionalText(entry.SystemText)}};
    // "id" appears only when the ID text reads as a number: "12" adds id 12, while "x" leaves only
    // "ID": "x".
    if (const auto id = entry.IdText ? kel::TryStrToInt(*entry.IdText) : std::nullopt)
        json["id"] = *id;
    if (const auto system = entry.SystemText ? kel::TryStrToBool(*entry.SystemText) : std::nullopt)
        json["system"] = *system;
    // The package comes from the entry's Ref: System set means the main package, otherwise the
    // second.
    if (entry.Ref)
        json["package"] = entry.Ref->System ? "main" : "second";
    // Only a resolved entry has an item, so "item" and "unpacksTo" are left out of unresolved
    // entries.
    if (entry.Item) {
        json["item"] = entry.Item->DisplayName();
        json["unpacksTo"] = entry.ShownPath;
    }
    if (!entry.Error.empty())
        json["error"] = entry.Error;
    return json;
}

// `note` goes right after the offset; the help segment uses it to say what its offset is relative
// to.
void PrintSegment(const char* name, bool present, uint64_t offset, uint64_t size,
                  const std::string& note = "") {
    if (present)
        Print("  %-15s at %llu%s, %llu bytes\n", name, static_cast<unsigned long long>(offset),
              note.c_str(), static_cast<unsigned long long>(size));
    else
        Print("  %-15s none\n", name);
}

void PrintPackageHeader(const PackageView& package) {
    if (!package.Present) {
        Print("%s: none\n", package.Role.c_str());
    } else if (!package.Problem.empty()) {
        Print("%s: cannot be read\n", package.Role.c_str());
    } else {
        const kel::TPackageHeader& header = package.File.Header();
        Print("%s: %s, %s; description \"%s\", version \"%s\", written %s, GUID %s\n",
              package.Role.c_str(), header.SignatureText().c_str(),
              ItemCount(package.File.Root()).c_str(), HeaderText(header.Description).c_str(),
              HeaderText(header.Version).c_str(), FormatPackageDate(header.DateTime).c_str(),
              header.GuidText().c_str());
    }
}

void PrintItem(const kel::TTarnPackageItem& item, int index, int depth) {
    // Two spaces at the top level and four more for each level down: depth 0 gives 2, depth 1
    // gives 6; detail lines add six more so they sit under the item's text.
    const std::string indent(static_cast<size_t>(2 + 4 * depth), ' ');
    if (item.IsFolder())
        Print("%s[%d] %s: folder %s, shown file %s, %s\n", indent.c_str(), index,
              Printable(item.DisplayName()).c_str(), Printable(UnpacksTo(item)).c_str(),
              Printable(kel::LastPathComponent(item.MainFileName)).c_str(),
              ItemCount(item).c_str());
    else
        Print("%s[%d] %s: file %s, %s, %d bytes stored\n", indent.c_str(), index,
              Printable(item.DisplayName()).c_str(), Printable(UnpacksTo(item)).c_str(),
              item.Compress ? "compressed" : "not compressed", item.FileSize);
    if (item.OdditionalSize != 0 || !item.OdditionalFile.empty())
        Print("%s      additional file %s, %d bytes (never unpacked)\n", indent.c_str(),
              Printable(kel::LastPathComponent(item.OdditionalFile)).c_str(), item.OdditionalSize);
    for (size_t i = 0; i < item.AttributeNames.size(); ++i)
        Print("%s      %s: %s\n", indent.c_str(), Printable(item.AttributeNames[i]).c_str(),
              Printable(item.AttributeValues[i]).c_str());
    // Children are printed depth first, each with its own index under this item.
    for (int i = 0; i < item.ChildCount(); ++i)
        PrintItem(item.Child(i), i, depth + 1);
}

void PrintPackageItems(const PackageView& package) {
    PrintPackageHeader(package);
    // The header line is printed for every package, but items only when the package is present and
    // read without a problem.
    if (package.Present && package.Problem.empty())
        for (int i = 0; i < package.File.Root().ChildCount(); ++i)
            PrintItem(package.File.Root().Child(i), i, 0);
}

void PrintEntry(const EntryView& entry) {
    Print("  %d  ID %s, System %s: ", entry.Number,
          Printable(entry.IdText.value_or("(none)")).c_str(),
          Printable(entry.SystemText.value_or("(none)")).c_str());
    // Whenever Item is set, the package and id printed next to it are taken from Ref.
    if (entry.Item)
        Print("%s [%d] %s", entry.Ref->System ? "main" : "second", entry.Ref->Id,
              Printable(entry.Item->DisplayName()).c_str());
    if (!entry.ShownPath.empty())
        Print(" -> %s", Printable(entry.ShownPath).c_str());
    // The "; " separator is printed only when an item was printed before the error.
    if (!entry.Error.empty())
        Print("%serror: %s", entry.Item ? "; " : "", Printable(entry.Error).c_str());
    Print("\n");
}

}  // namespace

// The trailer's fields go out as stored; "segments" lists what kel::BundleSegments derives from
// them.
Json SummaryJson(const BundleView& view) {
    const kel::TBundleContents& contents = view.Contents();
    const kel::TBundleTrailer& t = contents.Trailer;
    Json segments = Json::array();
    for (const kel::TBundleSegment& segment : kel::BundleSegments(t))
        segments.push_back(
            {{"name", segment.Name}, {"offset", segment.Offset}, {"size", segment.Size}});
    return {
        {"format", kJsonFormat},
        {"file", view.Path()},
        {"size", contents.FileSize},
        {"trailer",
         {{"MainOffset", t.MainOffset},
          {"MainSize", t.MainSize},
          {"SecondOffset", t.SecondOffset},
          {"SecondSize", t.SecondSize},
          {"CatalogueOffset", t.CatalogueOffset},
          {"CatalogueSize", t.CatalogueSize},
          {"HelpOffset", t.HelpOffset},
          {"HelpSize", t.HelpSize}}},
        {"segments", segments},
        {"packages", {{"main", PackageJson(view.Main())}, {"second", PackageJson(view.Second())}}},
        {"catalogue",
         {{"entryCount", view.Entries().size()}, {"unresolved", UnresolvedCount(view)}}},
        {"problems", view.Problems()},
    };
}

void PrintSummary(const BundleView& view) {
    const kel::TBundleContents& contents = view.Contents();
    const kel::TBundleTrailer& t = contents.Trailer;
    // The trailer is taken to fill the last kTrailerSize bytes, so it begins at FileSize minus
    // kTrailerSize.
    Print("%s: %llu bytes, trailer at %llu\n", view.Path().c_str(),
          static_cast<unsigned long long>(contents.FileSize),
          static_cast<unsigned long long>(contents.FileSize - kel::kTrailerSize));
    PrintSegment("main package", true, t.MainOffset, t.MainSize);
    // The second package and the help segment print "none" when their size is zero; the main
    // package and catalogue are always shown.
    PrintSegment("second package", t.SecondSize != 0, t.SecondOffset, t.SecondSize);
    PrintSegment("catalogue", true, t.CatalogueOffset, t.CatalogueSize);
    // The help offset counts from the main package: MainOffset 1000 and HelpOffset 200 print "at
    // 1200 (main package + 200)". MainOffset is widened first so the sum is worked out in 64 bits.
    PrintSegment("help segment", t.HelpSize != 0, uint64_t(t.MainOffset) + t.HelpOffset, t.HelpSize,
                 kel::Format(" (main package + %u)", t.HelpOffset));
    PrintPackageHeader(view.Main());
    PrintPackageHeader(view.Second());
    Print("catalogue: %s, %d not resolved\n", EntryCount(view.Entries().size()).c_str(),
          UnresolvedCount(view));
}

Json ListingJson(const BundleView& view) {
    Json json = SummaryJson(view);
    // Comparing the pointer with the main package's address picks the key "main" or "second".
    for (const PackageView* package : {&view.Main(), &view.Second()})
        if (package->Present && package->Problem.empty())
            json["packages"][package == &view.Main() ? "main" : "second"]["items"] =
                ItemsJson(package->File.Root());
    json["entries"] = Json::array();
    for (const EntryView& entry : view.Entries())
        json["entries"].push_back(EntryJson(entry));
    return json;
}

void PrintListing(const BundleView& view) {
    PrintPackageItems(view.Main());
    PrintPackageItems(view.Second());
    Print("catalogue: %s\n", EntryCount(view.Entries().size()).c_str());
    for (const EntryView& entry : view.Entries())
        PrintEntry(entry);
}

void PrintJson(const Json& json) {
    // Indented by two spaces, non-ASCII characters kept as they are, and invalid UTF-8 replaced
    // instead of throwing.
    Print("%s\n", json.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

int UnresolvedCount(const BundleView& view) {
    int count = 0;
    for (const EntryView& entry : view.Entries())
        count += !entry.Error.empty();
    return count;
}

std::string EntryCount(size_t count) {
    return Count(count, "entry", "entries");
}

int ReportProblems(const BundleView& view) {
    const std::vector<std::string> problems = view.Problems();
    for (const std::string& problem : problems)
        PrintError(problem);
    // Exit status 1 as soon as there is one problem, 0 otherwise.
    return problems.empty() ? 0 : 1;
}

}  // namespace kelpack
