// File inspection: one file's markers, written as one row of each view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "inspect/table.hpp"
#include "platform/platform.hpp"

namespace morvane {

struct InspectionResult {
    std::u16string creatorTool;  // between <xmp:CreatorTool> and its closing tag
    std::u16string ai8;          // %%AI8_CreatorVersion: after the first %!PS-Adobe-3.0
    std::u16string creator;      // %%Creator: after the first %!PS-Adobe-3.0
    std::int64_t linkCount = 0;  // %%DocumentFiles: plus its %%+ lines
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
// The same, streaming the file in pieces. Throws Error when it cannot be read.
InspectionResult inspectFile(const platform::Path& path, const CodePageTable& cp);

// All bytes of a file. Throws Error naming the full path and the system's reason.
std::string readWholeFile(const platform::Path& path);

// The inspection text: the bytes with zero bytes as commas, decoded, every line break CR LF.
std::u16string inspectionText(std::string_view bytes, const CodePageTable& cp);

// The position (from 1) of Substr in S at or after offset Index (from 0); 0 when none.
std::int64_t PosAfter(std::u16string_view Substr, std::u16string_view S, std::int64_t Index);

// The hidden multi-line control that holds the inspection text, with its selection:
// the text reads back exactly as set; a start clamps to the length; an end below 0 or
// past the length is the length; the selected text runs from start to end.
class Memo {
public:
    void clear() { setText({}); }
    void setText(std::u16string t) {
        text_ = std::move(t);
        start_ = end_ = 0;
    }
    const std::u16string& text() const { return text_; }
    void setSelStart(std::int64_t s);
    void setSelLength(std::int64_t v);
    std::u16string selText() const;

private:
    std::int64_t length() const { return static_cast<std::int64_t>(text_.size()); }
    std::u16string text_;
    std::int64_t start_ = 0, end_ = 0;
};

// The inspection done step by step on the whole text, exactly as the selection
// rules describe it. Slow; the tests hold inspectBytes to it.
InspectionResult inspectText(std::u16string_view T);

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

// Holds the inspection text of the last file (the hidden source page).
class TextHolder {
public:
    virtual ~TextHolder() = default;
    virtual void clear() = 0;
    virtual void set(std::shared_ptr<const InspectionSource> source) = 0;
};

// Receives the six progress steps, the status text and the repaint without a step.
class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    virtual void step() = 0;
    virtual void status(const std::u16string& text) = 0;
    virtual void repaint() = 0;
};

// Receives the rows of one file: its name before the file is read, the values after.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void name(const std::u16string& fileName) = 0;
    virtual void results(const InspectionResult& r) = 0;
};

// Writes into the last row of the simple and the detail view, then appends a row to each.
class ViewsSink : public ResultSink {
public:
    ViewsSink(Table& simple, Table& detail) : simple_(simple), detail_(detail) {}
    void name(const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;

private:
    Table& simple_;
    Table& detail_;
};

struct InspectionContext {
    std::shared_ptr<const CodePageTable> codePage;
    ProgressObserver* progress = nullptr;  // may be null
    ResultSink* sink = nullptr;            // may be null
    TextHolder* holder = nullptr;          // may be null
};

// " [ k / n ] name"
std::u16string statusText(std::int32_t iCount, std::int32_t iSumCount,
                          std::u16string_view fileName);

// Inspects one file and adds its row. Errors (Error) pass out after the name was written.
void IllustratorSearch(const platform::Path& sFileName, std::int32_t iSumCount, std::int32_t iCount,
                       InspectionContext& ctx);

// The views' headings and widths.
void setUpSimpleView(Table& t);
void setUpDetailView(Table& t);

}  // namespace morvane
