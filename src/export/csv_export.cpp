#include "export/csv_export.hpp"

#include <algorithm>
#include <span>

#include "base/text.hpp"
#include "textfile/comma.hpp"

namespace morvane {

namespace {

// One row as the export writes it, CR LF ended; `line` is room for its text, kept from
// row to row.
void appendLine(std::span<const std::u16string> cells, const CodePageTable& cp,
                CsvEncoding encoding, std::u16string& line, std::string& bytes) {
    line.clear();
    appendCommaText(cells, line);
    if (encoding == CsvEncoding::Ansi) {
        encodeAppend(cp, line, bytes);
    } else {
        appendUtf8(line, bytes);
    }
    bytes += "\r\n";
}

}  // namespace

std::string exportBytes(const Table& view, const CodePageTable& cp, CsvEncoding encoding) {
    // Room for the whole text at once: a table of thousands of rows would otherwise be
    // copied over and over as it grows.
    std::size_t units = 0;
    for (int r = 0; r < view.rowCount(); ++r)
        for (const auto& cell : view.rowCells(r)) units += cell.size() + 3;
    std::string bytes;
    bytes.reserve(units * (encoding == CsvEncoding::Ansi ? 2 : 3));
    std::u16string line;
    for (int r = 0; r < view.rowCount(); ++r)
        appendLine(view.rowCells(r), cp, encoding, line, bytes);
    return bytes;
}

void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp,
                CsvEncoding encoding) {
    platform::writeFileAtomic(path, exportBytes(view, cp, encoding));
}

CsvStream::CsvStream(View view, const Table& list, CheckRules rules, const CodePageTable& cp,
                     CsvEncoding encoding)
    : view_(view), list_(list), rules_(std::move(rules)), cp_(cp), encoding_(encoding) {
    appendLine(makeView(view).rowCells(0), cp_, encoding_, text_, bytes_);
}

void CsvStream::reserveRows(std::size_t rows) {
    // Reserved memory is not touched until written; beyond the cap, growing costs little
    // beside the reading of so many files.
    constexpr std::size_t kRowBytes = 256, kMostBytes = 16u << 20;
    std::size_t room = std::min(rows, kMostBytes / kRowBytes) * kRowBytes;
    if (spill_) room = std::min(room, spillAt_ + kRowBytes);
    bytes_.reserve(room);
}

void CsvStream::spillTo(std::function<void(std::string_view)> out, std::size_t every) {
    spill_ = std::move(out);
    spillAt_ = every;
}

void CsvStream::name(const platform::Path&, const std::u16string& fileName) {
    // Into the memory of the name before, which results() swapped out of the row.
    nameCellInto(view_, fileName, name_);
}

void CsvStream::results(const InspectionResult& r) {
    // The row's cells keep their memory from row to row.
    resultCellsInto(view_, r, rules_, cells_);
    cells_[0].swap(name_);
    write(cells_);
}

void CsvStream::done() {
    std::vector<std::u16string> empty(static_cast<std::size_t>(makeView(view_).columnCount()));
    write(empty);
}

void CsvStream::write(std::vector<std::u16string>& cells) {
    // The list converts the simple view's version cells, the empty last row's too.
    if (view_ == View::Simple)
        for (std::size_t c = 1; c < cells.size(); ++c)
            if (const std::u16string* to = list_.converted(cells[c])) cells[c] = *to;
    // The row is added whole or not at all: a want of memory fails the file, not the text.
    line_.clear();
    appendLine(cells, cp_, encoding_, text_, line_);
    bytes_ += line_;
    if (spill_ && bytes_.size() >= spillAt_) {
        spill_(bytes_);
        bytes_.clear();
    }
}

std::optional<std::string> overwriteRefusal(const std::string& subject,
                                            const platform::Path& written,
                                            const std::vector<platform::Path>& files,
                                            const std::string& inputs,
                                            const std::optional<platform::Path>& list) {
    auto same = [&](const platform::Path& p,
                    const std::string& what) -> std::optional<std::string> {
        switch (platform::sameFile(written, p)) {
            case platform::Same::Yes:
                return subject + "は" + what + " \"" + platform::shownPath(p) +
                       "\" と同じです。何も書き込みません。";
            // A file whose identity the system will not give could be any of them.
            case platform::Same::Unknown:
                return subject + "がどのファイルか確かめられません。何も書き込みません。";
            case platform::Same::No:
                break;
        }
        return std::nullopt;
    };
    for (const platform::Path& p : files)
        if (auto refused = same(p, inputs)) return refused;
    return list ? same(*list, "変換リスト") : std::nullopt;
}

}  // namespace morvane
