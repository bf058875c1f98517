// One inspection batch: the files in order, what each step reports, and the failure rule.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/inspect.hpp"
#include "platform/platform.hpp"

namespace morvane {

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
    // The file whose name was written last could not be inspected and was skipped.
    virtual void skipped() = 0;
    // The batch ran to its end: the conversion list applies now.
    virtual void done() = 0;
};

struct InspectionContext {
    std::shared_ptr<const CodePageTable> codePage;
    ProgressObserver* progress = nullptr;  // may be null
    ResultSink* sink = nullptr;            // may be null
    TextHolder* holder = nullptr;          // may be null
    bool check = false;                    // also read what the check view shows
    // Files read at once. Above 1, helper threads read ahead of the batch; the calls
    // above still come in file order, on the calling thread, exactly as with 1.
    int threads = 1;
};

// " [ k / n ] name"
std::u16string statusText(std::int32_t position, std::int32_t total, std::u16string_view fileName);

// Inspects one file and adds its row. Errors (Error) pass out after the name was written.
void IllustratorSearch(const platform::Path& sFileName, std::int32_t iSumCount, std::int32_t iCount,
                       InspectionContext& ctx);

// Paths as a drop on the window or the command line gives them: a path that is no folder
// as it is, a folder as the .ai and .eps files in it and its subfolders (any letter case),
// sorted by path: name by name, each by its UTF-16 code units, the same on every system.
// Links inside a folder are never followed (one named .ai or .eps is listed as a file, for
// the inspection to say what it is). Every folder that cannot be read is passed to
// `unreadable`, with an Error naming it, and the walk goes on.
std::vector<platform::Path> expandFolders(const std::vector<platform::Path>& paths,
                                          const std::function<void(const Error&)>& unreadable = {});

enum class OnFailure {
    SkipFile,   // report the file, clear its row, go on (the headless inspector)
    StopBatch,  // the first failure ends the batch and passes out (the window)
};

// Inspects the paths in order, then tells the sink the batch is done. With SkipFile a
// failing file's Error goes to skipped and the batch goes on; the result is false when
// any file was skipped. With StopBatch the first failure passes out before done.
bool inspectBatch(const std::vector<platform::Path>& paths, InspectionContext& ctx,
                  OnFailure policy, const std::function<void(const Error&)>& skipped = {});

}  // namespace morvane
