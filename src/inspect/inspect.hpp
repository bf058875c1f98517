// File inspection: the markers of one file, found in its raw bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check/check.hpp"
#include "platform/platform.hpp"

namespace morvane {

struct InspectionResult {
    std::u16string creatorTool;  // between <xmp:CreatorTool> and its closing tag
    std::u16string ai8;          // %%AI8_CreatorVersion: after the first %!PS-Adobe-3.0
    std::u16string creator;      // %%Creator: after the first %!PS-Adobe-3.0
    std::int64_t linkCount = 0;  // %%DocumentFiles: plus its %%+ lines
    // The check view's facts, when the batch asked for them.
    std::optional<CheckResult> check;
    LinkStatus links;
    bool operator==(const InspectionResult&) const = default;
};

// A value keeps at most its first kValueLimit UTF-16 units; the rest is passed over
// without being held. No real value comes near it, and a cell or a spreadsheet could not
// hold what a value left open to the end of a huge file would give.
constexpr std::size_t kValueLimit = 65536;
// How much of a file one read takes: files are streamed, whatever their size. Measured
// (bench/run.sh): smaller pieces cost more reads, larger ones fall out of the cache.
constexpr std::size_t kReadPiece = std::size_t{1} << 18;

// The inspection of raw bytes, searched without decoding the whole text.
InspectionResult inspectBytes(std::string_view bytes, const CodePageTable& cp);
// Thrown when a stop request leaves a file unread.
struct InspectionStopped {};

// Frees the calling thread's read buffer; the next read takes a new one. A thread that
// reads files holds a ReadBufferRelease for its whole life, so that it does so at its end.
void releaseReadBuffer();
struct ReadBufferRelease {
    ReadBufferRelease() = default;
    ReadBufferRelease(const ReadBufferRelease&) = delete;
    ReadBufferRelease& operator=(const ReadBufferRelease&) = delete;
    ~ReadBufferRelease() { releaseReadBuffer(); }
};

// The same, streaming the file in pieces, and feeding the check in the same pass when one
// is given. Throws Error when it cannot be read, and InspectionStopped before a piece is
// read once stop is true.
InspectionResult inspectFile(const platform::Path& path, const CodePageTable& cp,
                             CheckReader* check = nullptr, const std::atomic<bool>* stop = nullptr);
// The same into r, whatever it held; its check and links are left as they are, for a batch
// to write them over an earlier file's in their memory.
void inspectFile(const platform::Path& path, const CodePageTable& cp, InspectionResult& r,
                 CheckReader* check = nullptr, const std::atomic<bool>* stop = nullptr);

// The check's facts of raw bytes, read in the inspection's own pass, which takes `piece`
// bytes at a time (at least 64) as it does from a file, or all at once.
constexpr std::size_t kAllAtOnce = static_cast<std::size_t>(-1);
CheckResult checkBytes(std::string_view bytes, std::shared_ptr<const CodePageTable> cp,
                       std::size_t piece = kAllAtOnce);
// The same, the pieces taking these sizes in turn.
CheckResult checkBytes(std::string_view bytes, std::shared_ptr<const CodePageTable> cp,
                       std::span<const std::size_t> pieces);

// All bytes of a file. Throws Error naming the full path and the system's reason.
std::string readWholeFile(const platform::Path& path);

// The inspection text: the bytes with zero bytes as commas, decoded, every line break CR LF.
std::u16string inspectionText(std::string_view bytes, const CodePageTable& cp);

// The last file's text as the hidden source page holds it: nobody reads it in normal
// use, so it is made from the file only when asked for.
class InspectionSource {
public:
    InspectionSource(platform::Path path, std::shared_ptr<const CodePageTable> cp)
        : path_(std::move(path)), cp_(std::move(cp)) {}
    // Throws Error when the file can no longer be read.
    std::u16string text() const;
    const platform::Path& path() const { return path_; }

private:
    platform::Path path_;
    std::shared_ptr<const CodePageTable> cp_;
};

}  // namespace morvane
