// The check view: what a print shop asks of every incoming file before opening it —
// live text and its fonts, linked files and whether they came along, colour mode,
// artboard size, plates, transparency, overprint and the number of artboards — read in
// the same single pass over the bytes as the inspection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "check/xmp.hpp"
#include "platform/platform.hpp"

namespace morvane {

struct CheckResult {
    std::vector<std::u16string> fonts;  // distinct, sorted; live text when not empty
    std::vector<std::u16string> links;  // linked paths as the file lists them, distinct
    std::u16string colourMode;          // u"RGB", u"CMYK" or empty
    // The artboard in millimetres, when the file says.
    std::optional<double> widthMm, heightMm;
    // The plates the document separates into, in the file's order: process plates by their
    // names ("Cyan", "Magenta", "Yellow", "Black"), the others by theirs.
    std::vector<std::u16string> plates;
    // Each when the file says.
    std::optional<bool> transparency, overprint;
    std::optional<int> artboards;
    bool operator==(const CheckResult&) const = default;
};

// Fed the file by the inspection's pass, with memory bounded whatever the input (see
// XmpLimits and CheckReader::kLine).
class CheckReader {
public:
    static constexpr std::size_t kLine = 4096;  // bytes kept of a comment line

    explicit CheckReader(std::shared_ptr<const CodePageTable> cp);
    // Ready for another file; the memory already taken is kept.
    void reset(std::shared_ptr<const CodePageTable> cp);

    // The pass shows the file in pieces, in order: bytes [0, limit) of each are new, and
    // unless it is the last piece at least kLookahead more follow, which the next piece
    // shows again from its start.
    static constexpr std::size_t kLookahead = 32;  // more than the longest marker
    void beginPiece(std::string_view piece, std::size_t limit);
    // Every offset k < limit, in order, where a '%' stands before '%' or before 'A' with
    // '9' two bytes later, or a '<' before '?' or 'x'.
    void candidate(std::size_t k);
    void endPiece();

    // After the last piece: the file's facts into r, whatever it held before. Its lists'
    // memory is kept, for a batch to fill the same result file after file.
    void finish(CheckResult& r);

private:
    enum class Mode : std::uint8_t { Idle, Line, AfterLine };
    enum class Dsc : std::uint8_t {
        ColourModel,
        NeededResources,
        DocumentFonts,
        DocumentFiles,
        ProcessColours,
        CustomColours,
        HiResBox,
        Box,
        Count
    };
    // Reads on through a comment line from i towards `to`, looking ahead as far as avail.
    std::size_t busy(const char* p, std::size_t i, std::size_t to, std::size_t avail);
    void feedXmp(const char* p, std::size_t end);
    std::size_t marker(const char* p, std::size_t i, std::size_t n);
    void lineDone();
    // The lists of names a line gives: read only when the XMP does not say, at the end, from
    // the lines kept; past kKept bytes of them, the lines kept so far are read at once.
    static constexpr std::size_t kKept = 64u << 10;
    void keepListLine(std::string_view v);
    void readListLine(Dsc d, std::string_view v, bool continuation);
    void readKeptLines(bool fonts, bool files, bool plates);

    std::shared_ptr<const CodePageTable> cp_;
    std::string head_;  // the file's first bytes, to tell an EPS
    Mode mode_ = Mode::Idle;
    Dsc dsc_ = Dsc::Count;
    bool continuation_ = false;
    std::string line_;
    std::string resourceType_;
    std::vector<std::string_view> words_;  // of line_, its memory kept
    bool found_[static_cast<int>(Dsc::Count)] = {};
    XmpReader xmp_;
    bool xmpStarted_ = false;
    std::size_t xmpFrom_ = 0;  // where the packet's bytes begin in the piece being read
    std::string_view piece_;
    std::size_t limit_ = 0, pos_ = 0, skip_ = 0;

    // List lines as written, their text end to end in keptText_.
    struct KeptLine {
        Dsc dsc;
        bool continuation;  // a "%%+" line
        std::size_t at, size;
    };
    std::vector<KeptLine> kept_;
    std::string keptText_;
    std::vector<std::u16string> dscFonts_, dscFiles_, dscProcess_, dscCustom_;
    std::u16string colour_;
    // The bounding boxes as written: read only when the XMP gives no artboard; an empty one
    // says nothing, as one not written.
    std::string hiRes_, box_;
};

// The last name of a linked path in Windows, macOS (also the old ':' form) or UNC form.
std::u16string_view linkName(std::u16string_view path);

struct LinkStatus {
    int present = 0;
    int total = 0;
    std::vector<std::u16string> missing;  // last names
    bool operator==(const LinkStatus&) const = default;
};

// Whether a path names a regular file (never opens it).
using FileProbe = std::function<bool(const platform::Path&)>;
// The names of the regular files in a folder; an empty list when there is no such folder,
// nothing when it cannot be listed or holds more than LinkFolders::kMostFiles.
using FolderLister =
    std::function<std::optional<std::vector<std::u16string>>(const platform::Path&)>;
std::optional<std::vector<std::u16string>> regularFilesIn(const platform::Path& folder);

// The linked files' presence for a whole batch. A link is present when a file of its last
// name lies beside the inspected file, in a `Links` folder beside it, or at the path
// itself. The first few names a folder is asked for are asked of the system, each once a
// batch; past those the folder is listed, once, and the names are looked up in the list:
// only a name that differs from a listed one in letter case alone (which the file system
// may or may not tell apart) is asked of the system then. Folders and devices never count
// and are never opened.
class LinkFolders {
public:
    static constexpr std::size_t kMostFiles = 100000;  // a larger folder is asked name by name
    // Distinct names asked of a folder one by one before it is listed: a batch whose files
    // link the same few images needs no listing of a large folder.
    static constexpr std::size_t kAskFirst = 16;
    explicit LinkFolders(FileProbe isFile = platform::regularFileExists,
                         FolderLister list = regularFilesIn)
        : isFile_(std::move(isFile)), list_(std::move(list)) {}
    // Into s, whatever it held before; the memory of its missing names is kept.
    void status(const std::vector<std::u16string>& links, const platform::Path& inspected,
                LinkStatus& s);
    LinkStatus status(const std::vector<std::u16string>& links, const platform::Path& inspected) {
        LinkStatus s;
        status(links, inspected, s);
        return s;
    }

private:
    struct Folder {
        bool triedListing = false, listed = false;
        // The names asked of the system before the folder was listed, and what it said.
        // Few (kAskFirst at most): looked through in order, without hashing.
        std::vector<std::pair<std::u16string, bool>> known;
        // The names listed, and the loose forms of those that are not their own.
        std::unordered_set<std::u16string> names, loose;
    };
    // The folder of inspected files and its Links folder, each listed past its first names.
    struct Place {
        Folder beside, links;
    };
    bool present(Folder& f, const platform::Path& folder, std::u16string_view name);
    FileProbe isFile_;
    FolderLister list_;
    std::unordered_map<platform::Path::string_type, Place> places_;
    Place* last_ = nullptr;
    platform::Path::string_type lastFolder_;
    platform::Path lastDir_, lastLinks_;
    std::u16string key_;  // a name looked up in a listing, or its loose form; its memory kept
};

}  // namespace morvane
