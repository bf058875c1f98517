// A view written as comma-separated lines, heading first, the trailing empty row last.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/table.hpp"
#include "convlist/convlist.hpp"
#include "inspect/batch.hpp"
#include "platform/platform.hpp"
#include "views/views.hpp"

namespace morvane {

// The export's readers expect the ANSI code page; scripts may ask for UTF-8 instead.
enum class CsvEncoding { Ansi, Utf8 };

std::string exportBytes(const Table& view, const CodePageTable& cp,
                        CsvEncoding encoding = CsvEncoding::Ansi);
void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp,
                CsvEncoding encoding = CsvEncoding::Ansi);

// One view's export written as the batch goes, without keeping a table: the bytes
// exportBytes gives for the view that a ViewsSink without rows fills, the list applied.
// Memory grows with the text alone, however many files the batch has, or stays within a
// bound where the text is handed on as it comes.
class CsvStream : public ResultSink {
public:
    // `list` is read at each row: it must outlive the stream, unchanged.
    CsvStream(View view, const Table& list, CheckRules rules, const CodePageTable& cp,
              CsvEncoding encoding = CsvEncoding::Ansi);
    void name(const platform::Path& path, const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;
    // A file that failed or was left unread has no row.
    void failed(const Error&) override {}
    void abandoned() override {}
    void done() override;  // the trailing empty row
    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }
    // Room for the text of this many rows, of a usual length: a text that grows by
    // doubling copies itself into fresh memory each time.
    void reserveRows(std::size_t rows);
    // Whole rows are handed to `out` once `every` bytes are waiting; bytes() and take()
    // keep the rest. Fresh memory costs a page fault a page, and a batch's text runs to
    // megabytes: a text handed on keeps using the same few pages. Called before
    // reserveRows, which then reserves no more than a block.
    void spillTo(std::function<void(std::string_view)> out, std::size_t every);

private:
    void write(std::vector<std::u16string>& cells);
    View view_;
    ListConversion list_;
    CheckRules rules_;
    const CodePageTable& cp_;
    CsvEncoding encoding_;
    std::u16string name_;
    std::vector<std::u16string> cells_;  // the row being written
    std::u16string text_;                // a row's text before it is encoded
    std::string bytes_, line_;
    std::function<void(std::string_view)> spill_;
    std::size_t spillAt_ = 0;
};

// Why writing `written` is refused: it is one of the batch's files or the conversion list,
// or the system cannot tell which file it is. `subject` starts the sentence, naming the
// target as the front end shows it; `inputs` names the batch's files in it.
std::optional<std::string> overwriteRefusal(const std::string& subject,
                                            const platform::Path& written,
                                            const std::vector<platform::Path>& files,
                                            const std::string& inputs,
                                            const std::optional<platform::Path>& list);

}  // namespace morvane
