/*
 * Checks the zlib inflation of both engines against bytes made by the test helper: each test feeds
 * input through InflateZlib or DecompressStream and then compares the output with the original, or
 * compares the error text. Inflated wraps InflateZlib with two lambdas. One serves the input in
 * pieces of a chosen size; the other collects the output, and a thrown Error is turned into text
 * in an Outcome. The consumed and produced counts are checked to cover exactly one zlib stream, so
 * bytes after it are neither read into the count nor inflated. Damaged input must give the same
 * message from either engine. Output limits and writer exceptions are checked on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "Error.h"
#include "Inflate.h"
#include "TestUtil.h"

namespace kel {
namespace {

using test::SampleBytes;
using test::ZlibCompress;

// Every test loops over this array, so each case runs through both engines and the Fast engine is
// held to the Zlib one.
constexpr InflateEngine kEngines[] = {InflateEngine::Fast, InflateEngine::Zlib};

// Label used only in failure messages.
const char* EngineName(InflateEngine engine) {
    return engine == InflateEngine::Fast ? "ISA-L" : "zlib";
}

// What one inflation left behind: the bytes the writer received, the counts InflateZlib returned
// and, when an Error was thrown, its text. Tests read result only after asserting that error is
// empty.
struct Outcome {
    std::vector<uint8_t> output;
    InflateResult result;
    std::optional<std::string> error;
};

// Inflates `input`, handed over at most `readSize` bytes per read.
Outcome Inflated(const std::vector<uint8_t>& input, InflateEngine engine,
                 size_t readSize = SIZE_MAX, uint64_t maxOutput = UINT64_MAX) {
    Outcome outcome;
    size_t position = 0;
    try {
        outcome.result = InflateZlib(
            [&](uint8_t* buf, size_t capacity) {
                // Serves the smallest of the buffer's capacity, readSize and what is left. Once
                // position reaches the end this returns 0, which is how the end of input is
                // signalled. Example: with 10 bytes left, capacity 4096 and readSize 7, it serves
                // 7.
                const size_t n = std::min({capacity, readSize, input.size() - position});
                std::copy_n(input.data() + position, n, buf);
                position += n;
                return n;
            },
            [&](const uint8_t* data, size_t size) {
                // Chunks are appended in the order the engine writes them, so output is their
                // concatenation.
                outcome.output.insert(outcome.output.end(), data, data + size);
            },
            maxOutput, engine);
    } catch (const Error& e) {
        // Only Error is turned into text; any other exception, such as the writer's in
        // WriterErrorsPassThroughUnchanged, leaves this function.
        outcome.error = e.what();
    }
    return outcome;
}

// a is taken by value so that the copy can be extended and returned.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Inputs cover empty, one byte, and sizes that span many reads and writes. Levels 0, 1 and 9 give
// stored, fastest and best-compressed streams.
TEST(Inflate, BothEnginesGiveTheOriginalBytes) {
    const std::vector<uint8_t> inputs[] = {
        {},
        test::Bytes("a"),
        SampleBytes(1000, 3, 0.9),
        SampleBytes(3 << 20, 4, 0.5),    // mixed: several chunks both ways
        SampleBytes(600 << 10, 5, 0.0),  // incompressible: stored blocks over two input chunks
        std::vector<uint8_t>(5 << 20, 0),
    };
    for (const auto& original : inputs) {
        for (int level : {0, 1, 9}) {
            const auto compressed = ZlibCompress(original, level);
            for (auto engine : kEngines) {
                const Outcome outcome = Inflated(compressed, engine);
                ASSERT_FALSE(outcome.error) << EngineName(engine) << ": " << *outcome.error;
                // Comparing with == inside EXPECT_TRUE reports only the engine, size and level on
                // a mismatch, not the vectors' contents.
                EXPECT_TRUE(outcome.output == original)
                    << EngineName(engine) << " size " << original.size() << " level " << level;
                // consumed must equal the whole compressed size, the four-byte Adler-32 trailer
                // included.
                EXPECT_EQ(outcome.result.consumed, compressed.size());
                EXPECT_EQ(outcome.result.produced, original.size());
            }
        }
    }
}

TEST(Inflate, TinyReadsGiveTheSameBytes) {
    const auto original = SampleBytes(70000, 6, 0.7);
    const auto compressed = ZlibCompress(original);
    for (auto engine : kEngines) {
        // Reads of 1 and 7 bytes split the header, the blocks and the trailer at many points; 4096
        // gives ordinary chunking.
        for (size_t readSize : {size_t{1}, size_t{7}, size_t{4096}}) {
            const Outcome outcome =
                Inflated(Concat(compressed, test::Bytes("tail")), engine, readSize);
            ASSERT_FALSE(outcome.error) << EngineName(engine) << ": " << *outcome.error;
            EXPECT_TRUE(outcome.output == original) << EngineName(engine) << " reads " << readSize;
            EXPECT_EQ(outcome.result.consumed, compressed.size()) << EngineName(engine);
        }
    }
}

// One tail is a whole second zlib stream: inflation stops at the first stream's trailer, and the
// second stream is neither inflated nor counted.
TEST(Inflate, TrailingBytesAreIgnoredAndNotCounted) {
    const std::vector<uint8_t> originals[] = {
        {}, SampleBytes(5000, 7, 0.5), SampleBytes(300 << 10, 8, 0.0)};
    const std::vector<uint8_t> tails[] = {test::Bytes("X"), SampleBytes(100, 9, 0.0),
                                          ZlibCompress(test::Bytes("second stream"))};
    for (const auto& original : originals) {
        const auto compressed = ZlibCompress(original);
        for (const auto& tail : tails) {
            for (auto engine : kEngines) {
                const Outcome outcome = Inflated(Concat(compressed, tail), engine);
                ASSERT_FALSE(outcome.error) << EngineName(engine) << ": " << *outcome.error;
                EXPECT_TRUE(outcome.output == original) << EngineName(engine);
                EXPECT_EQ(outcome.result.consumed, compressed.size()) << EngineName(engine);
            }
        }
    }
}

// Copies bytes and XORs one byte with mask; the default 0x01 flips its lowest bit. position must
// lie inside the vector.
std::vector<uint8_t> Flipped(std::vector<uint8_t> bytes, size_t position, uint8_t mask = 0x01) {
    bytes[position] ^= mask;
    return bytes;
}

// The first size bytes; size must not exceed bytes.size().
std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
    return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size)};
}

TEST(Inflate, DamagedAndTruncatedStreamsGetTheSameVerdictFromBothEngines) {
    const auto original = SampleBytes(200000, 10, 0.6);
    const auto good = ZlibCompress(original);
    // n is the compressed size, so cuts and flips can be placed relative to the trailer.
    const size_t n = good.size();
    // Level 0 writes stored blocks: a changed byte in them inflates to the same length.
    const auto stored = ZlibCompress(SampleBytes(5000, 14, 0.6), 0);
    // error is the exact text that each engine must throw.
    struct Case {
        const char* what;
        std::vector<uint8_t> input;
        const char* error;
    };
    // Any cut short of the full stream ends early: n - 4 drops exactly the Adler-32 trailer, and n
    // - 2 leaves half of it. Flipping a bit of the second byte breaks the zlib rule that the two
    // header bytes, read as a 16-bit number, are a multiple of 31. Flipping the low bit of the
    // first byte changes the method field in its low four bits. In the stored stream the flipped
    // byte keeps the length, so the verdict rests on the trailer check.
    const Case cases[] = {
        {"empty input", {}, "zlib data ends early"},
        {"one header byte", Cut(good, 1), "zlib data ends early"},
        {"header only", Cut(good, 2), "zlib data ends early"},
        {"cut in the data", Cut(good, n / 2), "zlib data ends early"},
        {"cut in the trailer", Cut(good, n - 2), "zlib data ends early"},
        {"trailer missing", Cut(good, n - 4), "zlib data ends early"},
        {"header check bits", Flipped(good, 1), "zlib data is damaged"},
        {"not deflate", Flipped(good, 0, 0x01), "zlib data is damaged"},
        {"window above 32 KiB", {0x88, 0x1C, 0x03, 0x00}, "zlib data is damaged"},
        {"window above 32 KiB, cut", {0x88}, "zlib data ends early"},
        {"preset dictionary", {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00}, "zlib data is damaged"},
        {"bad block type", {0x78, 0x9C, 0x07, 0x00}, "zlib data is damaged"},
        {"gzip, not zlib", {0x1F, 0x8B, 0x08, 0x00}, "zlib data is damaged"},
        {"data byte", Flipped(good, n / 3, 0x10), "zlib data is damaged"},
        {"Adler-32 first byte", Flipped(good, n - 4), "zlib data is damaged"},
        {"Adler-32 last byte", Flipped(good, n - 1), "zlib data is damaged"},
        {"stored block byte", Flipped(stored, stored.size() / 2), "zlib data is damaged"},
    };
    for (const auto& c : cases) {
        for (auto engine : kEngines) {
            const Outcome outcome = Inflated(c.input, engine);
            // ASSERT ends this test on the first case an engine accepts, before *outcome.error
            // would be read while empty.
            ASSERT_TRUE(outcome.error) << c.what << " accepted by " << EngineName(engine);
            EXPECT_EQ(*outcome.error, c.error) << c.what << " by " << EngineName(engine);
        }
    }
}

// Flips each of the eight bits of every byte of a small stream, one at a time, and requires both
// engines to agree. Equal optionals mean both failed with the same text or both succeeded, and
// when both succeed their output must match as well.
TEST(Inflate, EveryFlippedBitGetsTheSameVerdictFromBothEngines) {
    const auto good = ZlibCompress(SampleBytes(3000, 11, 0.8));
    for (size_t position = 0; position < good.size(); ++position) {
        for (int bit = 0; bit < 8; ++bit) {
            const auto damaged = Flipped(good, position, static_cast<uint8_t>(1 << bit));
            const Outcome fast = Inflated(damaged, InflateEngine::Fast);
            const Outcome reference = Inflated(damaged, InflateEngine::Zlib);
            ASSERT_EQ(fast.error, reference.error) << "byte " << position << " bit " << bit;
            if (!fast.error) {
                EXPECT_TRUE(fast.output == reference.output) << "byte " << position;
            }
        }
    }
}

// A limit of exactly the original size passes; one byte less must fail. Example: 1 << 20 is
// 1048576, so the limit 1048575 appears in the message.
TEST(Inflate, MaxOutputIsEnforced) {
    const auto original = SampleBytes(1 << 20, 12, 0.5);
    const auto compressed = ZlibCompress(original);
    for (auto engine : kEngines) {
        const Outcome exact = Inflated(compressed, engine, SIZE_MAX, original.size());
        EXPECT_FALSE(exact.error) << EngineName(engine);
        const Outcome over = Inflated(compressed, engine, SIZE_MAX, original.size() - 1);
        ASSERT_TRUE(over.error) << EngineName(engine);
        EXPECT_EQ(*over.error, "inflated data exceeds 1048575 bytes");
        // Whatever reached the writer before the failure stays within the limit.
        EXPECT_LE(over.output.size(), original.size() - 1);
    }
    // 64 MiB plus one zero byte compresses to a small stream. With a 64 << 20 limit, the test
    // expects the limit to be shown as 64 MiB.
    const auto zeros = ZlibCompress(std::vector<uint8_t>((64 << 20) + 1, 0));
    for (auto engine : kEngines) {
        const Outcome bomb = Inflated(zeros, engine, SIZE_MAX, 64 << 20);
        ASSERT_TRUE(bomb.error) << EngineName(engine);
        EXPECT_EQ(*bomb.error, "inflated data exceeds 64 MiB");
    }
}

// DecompressStream overwrites the vector with the inflated bytes and drops the trailing ones. On
// failure it must leave the vector exactly as it was.
TEST(Inflate, DecompressStreamReplacesTheContent) {
    const auto original = SampleBytes(100000, 13, 0.5);
    for (auto engine : kEngines) {
        auto stream = Concat(ZlibCompress(original), test::Bytes("trailing"));
        DecompressStream(stream, UINT64_MAX, engine);
        EXPECT_TRUE(stream == original) << EngineName(engine);

        auto damaged = Cut(ZlibCompress(original), 100);
        const auto before = damaged;
        EXPECT_THROW(DecompressStream(damaged, UINT64_MAX, engine), Error);
        EXPECT_TRUE(damaged == before) << "a failed inflation keeps the stream";
    }
}

// A writer that throws std::logic_error must see that same type reach the caller, not converted
// into Error.
TEST(Inflate, WriterErrorsPassThroughUnchanged) {
    const auto compressed = ZlibCompress(SampleBytes(1000, 14, 0.5));
    // The reader lambda shares position by reference, so it is reset before each engine.
    size_t position = 0;
    for (auto engine : kEngines) {
        position = 0;
        EXPECT_THROW(InflateZlib(
                         [&](uint8_t* buf, size_t capacity) {
                             const size_t n = std::min(capacity, compressed.size() - position);
                             std::memcpy(buf, compressed.data() + position, n);
                             position += n;
                             return n;
                         },
                         [](const uint8_t*, size_t) { throw std::logic_error("disk full"); },
                         UINT64_MAX, engine),
                     std::logic_error);
    }
}

}  // namespace
}  // namespace kel
