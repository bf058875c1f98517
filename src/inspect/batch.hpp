// One inspection batch: the files in order, what each step reports, and the failure rule.
#pragma once

#include <atomic>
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

// Receives the rows of one file: its name before the file is read, then its values, or
// why it could not be read.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    // path: the file as the batch was given it; fileName: the name the views show.
    virtual void name(const platform::Path& path, const std::u16string& fileName) = 0;
    virtual void results(const InspectionResult& r) = 0;
    // The file named last could not be inspected; the batch goes on with the next.
    virtual void failed(const Error& error) = 0;
    // The file named last was left unread: the batch was asked to stop.
    virtual void abandoned() = 0;
    // The batch ended, at its last file or where it was stopped: the conversion list
    // applies now.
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
    // Once true (from any thread), no further file is started and the one being read is
    // left at its next piece. May be null.
    const std::atomic<bool>* stop = nullptr;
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

// Inspects the paths in order, then tells the sink the batch is done. A failing file's
// Error goes to `failed` and to the sink, and the batch goes on. A stop request ends it
// early (the file being read is abandoned). True when every file was inspected.
bool inspectBatch(const std::vector<platform::Path>& paths, InspectionContext& ctx,
                  const std::function<void(const Error&)>& failed = {});

}  // namespace morvane
