/*
 * Reads a package in two parts: a fixed header at the package's base offset, and a zlib-compressed
 * XML directory. The base offset is 0, or the place SetEmbedded gives when the package lies inside
 * another file. LoadDirectory turns the directory into a tree of TTarnPackageItem under FRoot, and
 * every item shares the package pointer. An item later streams its stored bytes, inflated when
 * Compress is set, through StoredData and RangeReader in fixed-size chunks into a ReplacingFile.
 * Open must succeed first, since StoredData opens PackageFileName, which Open sets only at its
 * end. Extraction failures go to the ExtractFailure callback with a -1 or false result instead of
 * escaping as exceptions.
 */
#include "TarnZLib.h"

#include <errno.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "Convert.h"
#include "Error.h"
#include "Gbk.h"
#include "Inflate.h"
#include "InputFile.h"
#include "PathUtil.h"
#include "ReplaceFile.h"

namespace kel {

namespace {

// Item data is copied in chunks of this size, so memory stays flat whatever the item's size.
constexpr size_t kCopyChunkSize = 256 * 1024;

// Assembles four bytes least significant first, so bytes 01 02 03 04 give 0x04030201.
uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void WriteLe32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The low word comes first: a 64-bit field is two 32-bit reads, and the one at p is the low half.
uint64_t ReadLe64(const uint8_t* p) {
    return uint64_t{ReadLe32(p)} | uint64_t{ReadLe32(p + 4)} << 32;
}

void WriteLe64(uint8_t* p, uint64_t value) {
    WriteLe32(p, static_cast<uint32_t>(value));
    WriteLe32(p + 4, static_cast<uint32_t>(value >> 32));
}

// Passed to each InputFile this file opens, so an open failure names the path and the reason.
std::string PackageOpenFailure(const std::string& path, const char* reason) {
    return Format("%s: cannot open the file (%s)", path.c_str(), reason);
}

// Feeds `size` bytes at `offset` of `file` to an inflater or a copy loop, chunk by chunk,
// reporting progress after each chunk.
class RangeReader {
  public:
    // Keeps a reference to `file`, which must outlive the reader.
    RangeReader(const InputFile& file, uint64_t offset, uint64_t size,
                const ExtractProgress& progress)
        : FFile(file), FOffset(offset), FSize(size), FProgress(progress) {}

    // Returns at most the bytes still left in the range, so a call after the range is done returns
    // 0. For example, a 300 KiB range read with a 256 KiB capacity yields 262144 bytes, then
    // 45056, then 0. A short read throws.
    size_t operator()(uint8_t* buffer, size_t capacity) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(capacity, FSize - FDone));
        if (!FFile.ReadAt(FOffset + FDone, buffer, size))
            throw Error("the package file ends early");
        FDone += size;
        // Progress is bytes done out of the range's size, and it is not reported for the empty
        // read that ends a range.
        if (FProgress && size > 0)
            FProgress(FDone, FSize);
        return size;
    }

    bool Done() const { return FDone == FSize; }

  private:
    const InputFile& FFile;
    uint64_t FOffset;
    uint64_t FSize;
    uint64_t FDone = 0;
    ExtractProgress FProgress;
};

// One level of folder inside a folder we already trust; an existing folder is fine, but not a
// symbolic link or anything else that happens to carry the name. Why not; empty when made.
std::string MakeFolder(const std::string& path) {
    // The final mode of the new folder is 0777 reduced by the process umask.
    if (mkdir(path.c_str(), 0777) == 0)
        return {};
    const int error = errno;
    struct stat info {};
    // Only EEXIST is tolerated, and then only when lstat, which does not follow links, finds a
    // real directory.
    if (error != EEXIST)
        return Format("%s: cannot create the folder: %s", path.c_str(), std::strerror(error));
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return {};
    return path + ": exists and is not a folder";
}

// A failure to read or inflate an item's stored data, as opposed to one of writing it out.
class StoredDataError : public Error {
  public:
    using Error::Error;
};

// The stored bytes of one item in its package's file, streamed out chunk by chunk.
class StoredData {
  public:
    // Throws StoredDataError when the package's file cannot be opened or does not hold the range.
    StoredData(const TTarnPackageFile& package, uint32_t position, uint32_t size)
        : FOffset(uint64_t{package.BaseOffset()} + position), FSize(size) {
        // Open failures are rethrown as StoredDataError, so ExtractData reports them with the
        // target's path in front.
        try {
            FFile.emplace(package.PackageFileName(), PackageOpenFailure);
        } catch (const Error& e) {
            throw StoredDataError(e.what());
        }
        // The whole range is checked before anything is copied. In ExtractData this happens before
        // the output file is opened, so an item pointing past the file's end fails without
        // touching the target.
        if (!FFile->Holds(FOffset, FSize))
            throw StoredDataError(
                Format("the stored data at %llu+%u lies beyond the end of %s (%llu bytes)",
                       Ull(FOffset), size, FFile->Path().c_str(), Ull(FFile->Size())));
    }

    // Hands the bytes, inflated when `compressed`, to `write`. Reading and inflating failures
    // throw StoredDataError naming the stored data; what `write` throws passes unchanged.
    void CopyTo(bool compressed, const InflateWriter& write,
                const ExtractProgress& progress) const {
        // The guard records whether an exception comes out of `write`. Such an exception passes
        // through unchanged, while one from reading or inflating is wrapped with the stored range.
        RangeReader reader(*FFile, FOffset, FSize, progress);
        bool writing = false;
        const InflateWriter guarded = [&](const uint8_t* data, size_t length) {
            writing = true;
            write(data, length);
            writing = false;
        };
        try {
            if (compressed) {
                InflateZlib(std::ref(reader), guarded);
            } else {
                // Stored items are copied through one buffer of kCopyChunkSize, so a 1 MiB item
                // takes four reads of 256 KiB.
                std::vector<uint8_t> buffer(kCopyChunkSize);
                while (!reader.Done())
                    guarded(buffer.data(), reader(buffer.data(), buffer.size()));
            }
        } catch (const Error& e) {
            // An exception thrown by `write` skips the reset after the call, so `writing` is still
            // true here; that is how the two kinds of exception are told apart.
            if (writing)
                throw;
            throw StoredDataError(
                Format("the stored data at %llu+%u: %s", Ull(FOffset), FSize, e.what()));
        }
    }

  private:
    // Emplaced inside the constructor's try, which turns an open failure into StoredDataError.
    std::optional<InputFile> FFile;
    // An absolute file offset: the package's base offset plus the item's position.
    uint64_t FOffset;
    uint32_t FSize;
};

// A null callback simply drops the message.
void Report(const ExtractFailure& failure, const std::string& why) {
    if (failure)
        failure(why);
}

// ---- the directory document

std::string NodeName(const xmlNode* node) {
    // Keeps a namespace prefix, so a name written as a:b comes back as "a:b".
    std::string name;
    if (node->ns != nullptr && node->ns->prefix != nullptr)
        name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":";
    return name + reinterpret_cast<const char*>(node->name);
}

// The attribute's text. Entity references are never expanded: a directory has no document
// type, so no entity of its own can be defined.
std::string AttributeValue(const xmlAttr* attribute) {
    // Joins the attribute's text children in order; any other kind of child adds nothing.
    std::string text;
    for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
        if (part->type == XML_TEXT_NODE && part->content != nullptr)
            text += reinterpret_cast<const char*>(part->content);
    }
    return text;
}

// The value of the attribute with exactly this name; an absent attribute is an error.
std::string RequiredAttribute(const xmlNode* node, const std::string& item, const char* name) {
    // An attribute written as Name="" returns an empty string; only a missing attribute throws.
    const xmlAttr* attribute =
        xmlHasProp(const_cast<xmlNode*>(node), reinterpret_cast<const xmlChar*>(name));
    if (attribute == nullptr)
        throw Error(Format("item %s lacks the attribute \"%s\"", item.c_str(), name));
    return AttributeValue(attribute);
}

// Reads every element child of `element` as a child item of `parent`; other nodes (text,
// comments) are not items.
void LoadChildren(TTarnPackageItem& parent, const xmlNode* element) {
    // Each child's LoadFromNode reads its own children when it is a folder, so the whole subtree
    // is built depth-first.
    for (const xmlNode* node = element->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        TTarnPackageItem& child = parent.AddChild();
        child.Name = NodeName(node);
        child.LoadFromNode(node);
    }
}

// The encoding named by the document's XML declaration, or "" when there is none.
std::string DeclaredEncoding(const std::string& document) {
    // Only a declaration at the very start counts, and the search stops at "?>", or covers the
    // whole document when there is none.
    if (!document.starts_with("<?xml"))
        return "";
    const std::string_view declaration(document.data(),
                                       std::min(document.find("?>"), document.size()));
    // Spaces around the = are skipped, and the value runs to the matching quote. For example,
    // <?xml version="1.0" encoding = 'GB2312'?> gives GB2312.
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return "";
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string_view::npos || declaration[at] != '=')
        return "";
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return "";
    const size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return "";
    return std::string(declaration.substr(at + 1, end - at - 1));
}

// Lets unique_ptr free the reader with xmlFreeTextReader on every way out, the throws below
// included.
struct XmlReaderDeleter {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The first error the parser reports, with its line.
void KeepFirstError(void* context, xmlError* error) {
    // Warnings below XML_ERR_ERROR are ignored, as is every report after the first. Trailing
    // newlines and spaces are trimmed before the line number is prefixed.
    auto* message = static_cast<std::string*>(context);
    if (!message->empty() || error == nullptr || error->level < XML_ERR_ERROR)
        return;
    std::string text = error->message != nullptr ? error->message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    *message = Format("line %d: %s", error->line, text.c_str());
}

// Reads the directory document into `root`'s children. The document is streamed: each
// top-level item's element is expanded, read and released in turn, so opening stays fast and
// small however many items there are.
void LoadDirectory(TTarnPackageItem& root, const std::string& document) {
    // A directory declared GB2312 is read as GBK, its superset, so names outside GB2312 read.
    const bool gb2312 = EqualsIgnoringAsciiCase(DeclaredEncoding(document), "GB2312");
    // NONET stops the parser from fetching anything over the network. NOERROR and NOWARNING
    // silence libxml's default output; the handler below collects errors instead. For GB2312 the
    // declared encoding is ignored, and GBK is forced through the reader's encoding argument.
    const int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                        XML_PARSE_NOWARNING | (gb2312 ? XML_PARSE_IGNORE_ENC : 0);
    std::unique_ptr<xmlTextReader, XmlReaderDeleter> reader(
        xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr,
                           gb2312 ? "GBK" : nullptr, options));
    if (!reader)
        throw Error("out of memory while reading the package directory");
    std::string error;
    // The handler is set before the first Read so that errors from the very start are kept too.
    xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepFirstError, &error);

    // Records that a depth-0 element was met, so an input with no root element is reported instead
    // of yielding an empty tree.
    bool rootSeen = false;
    int status = xmlTextReaderRead(reader.get());
    while (status == 1) {
        const int type = xmlTextReaderNodeType(reader.get());
        // A directory never carries a document type declaration; refusing one keeps entity
        // definitions out of the tree.
        if (type == XML_READER_TYPE_DOCUMENT_TYPE)
            throw Error("the package directory carries a document type declaration");
        const int depth = xmlTextReaderDepth(reader.get());
        rootSeen = rootSeen || (type == XML_READER_TYPE_ELEMENT && depth == 0);
        // Only depth-1 elements are items. Read steps past everything else and descends into the
        // root to reach them.
        if (type != XML_READER_TYPE_ELEMENT || depth != 1) {
            status = xmlTextReaderRead(reader.get());
            continue;
        }
        // Expand builds the subtree of the current element only. A null result leaves the loop
        // with status still 1, which the check below reports as a parse failure.
        const xmlNode* node = xmlTextReaderExpand(reader.get());
        if (node == nullptr)
            break;
        TTarnPackageItem& child = root.AddChild();
        child.Name = NodeName(node);
        child.LoadFromNode(node);
        // Next moves past the expanded element's subtree instead of descending into it, so each
        // item is read exactly once.
        status = xmlTextReaderNext(reader.get());
    }
    // Read and Next return 0 at a clean end and -1 on an error. Anything but a clean end, or a
    // document without a root, throws with the first kept error.
    if (status != 0 || !rootSeen)
        throw Error(Format("the package directory does not parse (%s)",
                           error.empty() ? "line 1: the document is empty" : error.c_str()));
}

// Thrown from the directory's inflation when it grows past kMaxDirectorySize.
struct DirectoryTooLarge {};

// The size check subtracts from the limit instead of adding to document.size(), so it cannot
// overflow. The document never grows past kMaxDirectorySize.
std::string InflateDirectory(const InputFile& file, uint64_t offset, uint32_t size) {
    std::string document;
    RangeReader reader(file, offset, size, {});
    InflateZlib(std::ref(reader), [&](const uint8_t* data, size_t length) {
        if (length > kMaxDirectorySize - document.size())
            throw DirectoryTooLarge{};
        document.append(reinterpret_cast<const char*>(data), length);
    });
    return document;
}

}  // namespace

// ---- TPackageHeader

std::string TPackageHeader::SignatureText() const {
    // The signature field need not be NUL-terminated: strnlen stops at the first NUL or at the end
    // of the field.
    return std::string(Signature.data(), strnlen(Signature.data(), Signature.size()));
}

// The first three groups are little-endian (4, 2 and 2 bytes), and the last eight bytes print in
// stored order. Bytes 00 11 22 33 44 55 66 77 start the text "{33221100-5544-7766-".
std::string TPackageHeader::GuidText() const {
    const uint8_t* g = PackageGuid.data();
    return Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", ReadLe32(g),
                  g[4] | g[5] << 8, g[6] | g[7] << 8, g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                  g[15]);
}

// Field offsets are: signature at 0, description at 10, version at 30, and the date's raw IEEE
// double bits at 56. Four 32-bit words follow at 64, 68, 72 and 76, and the 16-byte GUID is at 80.
TPackageHeader TPackageHeader::Parse(const uint8_t* bytes) {
    TPackageHeader header;
    std::memcpy(header.Signature.data(), bytes, header.Signature.size());
    std::memcpy(header.Description.data(), bytes + 10, header.Description.size());
    std::memcpy(header.Version.data(), bytes + 30, header.Version.size());
    header.DateTime = std::bit_cast<double>(ReadLe64(bytes + 56));
    header.Reserved = ReadLe32(bytes + 64);
    header.DataSize = ReadLe32(bytes + 68);
    header.DirectorySize = ReadLe32(bytes + 72);
    header.DirectoryPosition = ReadLe32(bytes + 76);
    std::memcpy(header.PackageGuid.data(), bytes + 80, header.PackageGuid.size());
    return header;
}

// Zeroes all kPackageHeaderSize bytes first, so any byte no field covers is written as 0. It uses
// Parse's offsets, so a parsed header serializes back to the same fields.
void TPackageHeader::Serialize(uint8_t* bytes) const {
    std::memset(bytes, 0, kPackageHeaderSize);
    std::memcpy(bytes, Signature.data(), Signature.size());
    std::memcpy(bytes + 10, Description.data(), Description.size());
    std::memcpy(bytes + 30, Version.data(), Version.size());
    WriteLe64(bytes + 56, std::bit_cast<uint64_t>(DateTime));
    WriteLe32(bytes + 64, Reserved);
    WriteLe32(bytes + 68, DataSize);
    WriteLe32(bytes + 72, DirectorySize);
    WriteLe32(bytes + 76, DirectoryPosition);
    std::memcpy(bytes + 80, PackageGuid.data(), PackageGuid.size());
}

// ---- TTarnPackageItem: the tree

TTarnPackageItem::TTarnPackageItem(TTarnPackageFile* package) : Package(package) {}

// Each child is owned by its parent through unique_ptr and points back with a raw Parent. The
// returned reference stays valid as Children grows, because only the pointers move.
TTarnPackageItem& TTarnPackageItem::AddChild() {
    auto child = std::make_unique<TTarnPackageItem>(Package);
    child->Parent = this;
    Children.push_back(std::move(child));
    return *Children.back();
}

// Destroys children from the last to the first, each taking its own subtree with it.
void TTarnPackageItem::Clear() {
    while (!Children.empty())
        Children.pop_back();
}

// The four numbers use StrToIntDef with a default of 0. A value that is present but not numeric
// reads as 0, while a missing one throws.
void TTarnPackageItem::LoadFromNode(const void* xmlElement) {
    const auto* node = static_cast<const xmlNode*>(xmlElement);
    auto number = [&](const char* name) {
        return StrToIntDef(RequiredAttribute(node, Name, name), 0);
    };
    FileSize = number("FileSize");
    FilePosition = number("FilePosition");
    OdditionalSize = number("OdditionalSize");
    OdditionalPosition = number("OdditionalPosition");
    const std::string compress = RequiredAttribute(node, Name, "Compress");
    // A Compress value that StrToBool rejects is rethrown with the item's name.
    try {
        Compress = StrToBool(compress);
    } catch (const Error& error) {
        throw Error(Format("item %s: %s", Name.c_str(), error.what()));
    }
    FileName = RequiredAttribute(node, Name, "FileName");
    FilePath = RequiredAttribute(node, Name, "FilePath");
    MainFileName = RequiredAttribute(node, Name, "MainFileName");
    OdditionalFile = RequiredAttribute(node, Name, "OdditionalFile");

    // The first nine attributes in document order are skipped as the fixed ones, by position
    // rather than by name. Every later attribute is kept, in order, for Attribute().
    constexpr int kFixedAttributes = 9;
    int index = 0;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr;
         attribute = attribute->next) {
        if (++index <= kFixedAttributes)
            continue;
        AttributeNames.push_back(NodeName(reinterpret_cast<const xmlNode*>(attribute)));
        AttributeValues.push_back(AttributeValue(attribute));
    }
    // Only folders read child elements; any child elements under a file item are not loaded.
    if (IsFolder())
        LoadChildren(*this, node);
}

// ---- TTarnPackageItem: what the player uses

TTarnPackageItem& TTarnPackageItem::Child(int index) const {
    // An index outside 0..ChildCount()-1 throws instead of reading past Children.
    if (index < 0 || index >= ChildCount())
        throw Error(Format("List index out of bounds (%d)", index));
    return *Children[static_cast<size_t>(index)];
}

// Drops FilePath's last character before taking its last component. A path ending in a separator
// therefore names its final folder, and an empty path gives an empty name.
std::string TTarnPackageItem::FolderName() const {
    return FilePath.empty() ? "" : LastPathComponent(FilePath.substr(0, FilePath.size() - 1));
}

// Extra attributes match ignoring ASCII case, and the first match wins. An unknown name gives "",
// the same as an empty value.
std::string TTarnPackageItem::Attribute(const std::string& name) const {
    for (size_t i = 0; i < AttributeNames.size(); ++i) {
        if (EqualsIgnoringAsciiCase(AttributeNames[i], name))
            return AttributeValues[i];
    }
    return "";
}

std::string TTarnPackageItem::DisplayName() const {
    return DecodeItemElementName(Name);
}

// Returns 0 when everything was written and -1 when anything failed. A folder goes on extracting
// its other children after one fails, and each failure is reported. A failure to create `folder`
// is ignored here and shows up when the target is written.
int TTarnPackageItem::ExtractTo(const std::string& folder, const std::string& name,
                                const ExtractProgress& progress,
                                const ExtractFailure& failure) const {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Names come from the package and are not trusted: only a plain last component is used.
    const std::string& wanted = !name.empty() ? name : IsFolder() ? FolderName() : FileName;
    const auto component = SafeLastPathComponent(wanted);
    if (!component) {
        Report(failure,
               Format("%s: \"%s\" is no safe name to unpack to", folder.c_str(), wanted.c_str()));
        return -1;
    }
    std::string target = folder;
    AddBackslash(target);
    target += *component;

    if (!IsFolder()) {
        // Negative values are caught before the casts to uint32_t, which would turn -1 into
        // 4294967295.
        if (FilePosition < 0 || FileSize < 0) {
            Report(failure, Format("%s: the stored data at %d+%d has a negative position or size",
                                   target.c_str(), FilePosition, FileSize));
            return -1;
        }
        return ExtractData(static_cast<uint32_t>(FilePosition), static_cast<uint32_t>(FileSize),
                           Compress, target, progress, failure)
                   ? 0
                   : -1;
    }
    // A name that is taken by anything but a real folder (a symbolic link above all) gets
    // nothing written below it.
    if (const std::string why = MakeFolder(target); !why.empty()) {
        Report(failure, why);
        return -1;
    }
    int result = 0;
    for (const auto& child : Children) {
        // Children get an empty name, so each unpacks under its own folder or file name.
        if (child->ExtractTo(target, "", progress, failure) != 0)
            result = -1;
    }
    return result;
}

// StoredData is built before the output, so a bad range opens no file. Commit is reached only
// after the whole item has been copied.
bool TTarnPackageItem::ExtractData(uint32_t position, uint32_t size, bool compressed,
                                   const std::string& target, const ExtractProgress& progress,
                                   const ExtractFailure& failure) const {
    try {
        const StoredData stored(*Package, position, size);
        ReplacingFile out(target, 0666);
        stored.CopyTo(
            compressed, [&out](const uint8_t* data, size_t length) { out.Write(data, length); },
            progress);
        out.Commit();
        return true;
    } catch (const StoredDataError& e) {
        Report(failure, target + ": " + e.what());
    } catch (const Error& e) {
        // The target's own errors name it already.
        Report(failure, e.what());
    } catch (const std::exception& e) {
        // Any other failure, such as a failed allocation, is reported with the target's path in
        // front.
        Report(failure, target + ": " + e.what());
    }
    return false;
}

// Reads the whole item, inflating it when compressed, into a writer that discards the bytes. This
// proves the stored data readable without writing anything. Returns "" when it is readable, else
// the reason.
std::string TTarnPackageItem::CheckStoredData(const ExtractProgress& progress) const {
    if (FilePosition < 0 || FileSize < 0)
        return Format("the stored data at %d+%d has a negative position or size", FilePosition,
                      FileSize);
    try {
        const StoredData stored(*Package, static_cast<uint32_t>(FilePosition),
                                static_cast<uint32_t>(FileSize));
        stored.CopyTo(
            Compress, [](const uint8_t*, size_t) {}, progress);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// ---- TTarnPackageFile

TTarnPackageFile::TTarnPackageFile() : FRoot(std::make_unique<TTarnPackageItem>(this)) {}

TTarnPackageFile::~TTarnPackageFile() = default;

// Open returns -2 unless the header's signature equals this text exactly.
void TTarnPackageFile::SetSignature(const std::string& signature) {
    FExpectedSignature = signature;
}

// Marks the package as lying inside a larger file. Open reads the header at baseOffset, and the
// directory and item positions count from there. packageSize is only stored here.
void TTarnPackageFile::SetEmbedded(uint32_t baseOffset, uint32_t packageSize) {
    FEmbedded = true;
    FBaseOffset = baseOffset;
    FPackageSize = packageSize;
}

// Resets the tree, the name and the header first, so no items from an earlier package survive a
// failed or refused Open. Returns 0 on success and -2 for a wrong signature, and throws on every
// other failure.
int TTarnPackageFile::Open(const std::string& path) {
    FRoot->Clear();
    FPackageFileName.clear();
    FHeader = TPackageHeader{};

    const InputFile file(path, PackageOpenFailure);
    const uint64_t base = FEmbedded ? FBaseOffset : 0;
    uint8_t header[kPackageHeaderSize];
    file.RequireRange("header", base, kPackageHeaderSize);
    if (!file.ReadAt(base, header, kPackageHeaderSize))
        throw Error(Format("%s: cannot read the header", path.c_str()));
    FHeader = TPackageHeader::Parse(header);
    // A wrong signature is a refusal, not an error: FHeader keeps what was read, the tree stays
    // empty and PackageFileName stays empty.
    if (FHeader.SignatureText() != FExpectedSignature)
        return -2;

    // The directory position is relative to the base. An embedded package at base 1000 with
    // DirectoryPosition 200 has its directory at file offset 1200.
    const uint64_t directoryOffset = base + FHeader.DirectoryPosition;
    file.RequireRange("directory", directoryOffset, FHeader.DirectorySize);
    std::string document;
    // DirectoryTooLarge is caught before Error and is not an Error itself. A directory that is too
    // large therefore gets its own message, while inflate failures are reported as invalid zlib
    // data.
    try {
        document = InflateDirectory(file, directoryOffset, FHeader.DirectorySize);
    } catch (const DirectoryTooLarge&) {
        throw Error(Format("%s: package directory at %llu+%u inflates to more than %llu MiB",
                           path.c_str(), Ull(directoryOffset), FHeader.DirectorySize,
                           Ull(kMaxDirectorySize >> 20)));
    } catch (const Error& error) {
        throw Error(Format("%s: package directory at %llu+%u is not valid zlib data (%s)",
                           path.c_str(), Ull(directoryOffset), FHeader.DirectorySize,
                           error.what()));
    }
    // Directory parse errors are rethrown with the package's path in front.
    try {
        LoadDirectory(*FRoot, document);
    } catch (const Error& error) {
        throw Error(Format("%s: %s", path.c_str(), error.what()));
    }
    // Set only once the directory has loaded; StoredData opens this name to read items.
    FPackageFileName = path;
    return 0;
}

}  // namespace kel
