// The batch as JSON for scripts: one object per file, in batch order, failures included.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/table.hpp"
#include "inspect/batch.hpp"
#include "platform/platform.hpp"
#include "views/views.hpp"

namespace morvane {

// One file of a batch as the JSON output describes it.
struct FileRecord {
    platform::Path path;
    std::u16string fileName;                 // the views' first column
    std::optional<InspectionResult> result;  // nothing when the file could not be inspected
    std::vector<std::u16string> simple;      // the simple view's cells after the name
    std::vector<std::u16string> check;       // the check view's cells after the name
    std::optional<bool> opens;               // the shop's format opens it; unknown: nothing
    std::string error;                       // why it could not be inspected (UTF-8)
};

// UTF-8 JSON: an array with one object a line. Each object has "path" (full) and "file";
// then either "error", or "simple" (the converted cells), "detail" (the raw values and
// the linked-file count) and "check" (typed facts: fonts and missing links as arrays,
// links as numbers, colour mode and artboard size in mm as null when the file does not
// say; plates as an array; transparency and overprint as booleans and the artboard count
// as a number, null when the file does not say; the names of the Illustrator that saved
// it and of its format; whether the shop's format opens it; the 注意 words as an array).
std::string jsonBytes(const std::vector<FileRecord>& files);

// Gathers the records of a batch while the views' sink, to which every call goes on,
// writes its rows; the simple view's converted cells and the check view's cells are taken
// from their tables at the end.
class JsonRecorder : public ResultSink {
public:
    JsonRecorder(const std::vector<platform::Path>& paths, ResultSink& views, const Table& simple,
                 const Table& check, CheckRules rules = {})
        : paths_(paths), views_(views), simple_(simple), check_(check), rules_(std::move(rules)) {}
    void name(const platform::Path& path, const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;
    void failed(const Error& error) override;
    void abandoned() override;
    void done() override;
    // The batch's report of the file it skips, as the error stream gets it.
    void failure(std::string message);

    const std::vector<FileRecord>& records() const { return records_; }

private:
    FileRecord& current();
    const std::vector<platform::Path>& paths_;
    ResultSink& views_;
    const Table& simple_;
    const Table& check_;
    CheckRules rules_;
    std::vector<FileRecord> records_;
    std::vector<int> rows_;  // each record's row in the views, -1 for a failure
    bool open_ = false;      // the last record's file is being inspected
};

}  // namespace morvane
