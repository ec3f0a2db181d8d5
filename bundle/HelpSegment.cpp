/*
 * Inflates the help segment, a zlib stream placed by the trailer, either into a replacing file
 * that takes the target's place only on commit, or into nothing to check it. Reads never pass
 * HelpSize, and errors thrown while writing are kept apart from errors of the segment itself.
 */
#include "HelpSegment.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Error.h"
#include "Inflate.h"
#include "InputFile.h"
#include "ReplaceFile.h"

namespace kel {

namespace {

// Streams the inflated help segment into `write`. What `write` throws passes unchanged: a failure
// to write is the target's, not the segment's.
void InflateHelpSegment(const InputFile& bundle, const TBundleTrailer& trailer,
                        const InflateWriter& write) {
    // Summed in 64 bits, since MainOffset plus HelpOffset may pass 32 bits.
    const uint64_t offset = uint64_t{trailer.MainOffset} + trailer.HelpOffset;
    bundle.RequireRange("help segment", offset, trailer.HelpSize);
    uint64_t done = 0;
    const InflateReader read = [&](uint8_t* buffer, size_t capacity) {
        // The request is capped at what is left of the segment, so bytes after it are never read.
        const auto size =
            static_cast<size_t>(std::min<uint64_t>(capacity, trailer.HelpSize - done));
        if (!bundle.ReadAt(offset + done, buffer, size))
            throw Error(errno != 0 ? Format("cannot read: %s", std::strerror(errno))
                                   : std::string("the file ends early"));
        done += size;
        return size;
    };
    bool writing = false;
    // The flag tells which side threw: a write's Error is rethrown as is, a read or inflate Error
    // is wrapped with the bundle path and segment position.
    const InflateWriter guarded = [&](const uint8_t* data, size_t size) {
        writing = true;
        write(data, size);
        writing = false;
    };
    try {
        InflateZlib(read, guarded);
    } catch (const Error& e) {
        if (writing)
            throw;
        throw Error(Format("%s: help segment at %llu+%u: %s", bundle.Path().c_str(), Ull(offset),
                           trailer.HelpSize, e.what()));
    }
}

}  // namespace

void ExtractHelpFile(const std::string& bundlePath, const TBundleTrailer& trailer,
                     const std::string& target) {
    const InputFile bundle(bundlePath);
    ReplacingFile out(target, 0666);
    InflateHelpSegment(bundle, trailer,
                       [&out](const uint8_t* data, size_t size) { out.Write(data, size); });
    // Reached only after the whole stream inflated; an exception before it leaves target
    // untouched.
    out.Commit();
}

void CheckHelpSegment(const std::string& bundlePath, const TBundleTrailer& trailer) {
    const InputFile bundle(bundlePath);
    InflateHelpSegment(bundle, trailer, [](const uint8_t*, size_t) {});
}

}  // namespace kel
