// An inspection batch on a worker thread. The UI thread never waits for a file: every
// step, status text, row and the end of the batch reach it as queued calls, in order.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "inspect/inspect.hpp"

namespace morvane {

// What the UI thread receives; all called on the receiver's thread.
struct BatchEvents {
    std::function<void()> step;
    std::function<void(const std::u16string&)> status;
    std::function<void()> repaint;
    std::function<void(const std::u16string&)> name;
    std::function<void(const InspectionResult&)> results;
    std::function<void()> holderClear;
    std::function<void(std::shared_ptr<const InspectionSource>)> holderSet;
    // error is empty when every file was inspected.
    std::function<void(bool ok, const QString& error)> finished;
};

class BatchWorker {
public:
    // Starts at once; events go to receiver's thread for as long as the worker is alive.
    BatchWorker(QObject* receiver, std::vector<platform::Path> paths,
                std::shared_ptr<const CodePageTable> codePage, BatchEvents events);
    // Stops delivering events and lets the thread end on its own.
    ~BatchWorker();
    BatchWorker(const BatchWorker&) = delete;
    BatchWorker& operator=(const BatchWorker&) = delete;

    // True until the thread has left the batch.
    bool running() const;
    // True while any batch thread of the process is still working.
    static bool anyRunning();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// Dropped paths: files as they are, folders as the .ai and .eps files in them and
// their subfolders (any letter case), sorted by path.
std::vector<platform::Path> expandDropped(const std::vector<platform::Path>& paths);

}  // namespace morvane
