// An inspection batch on a worker thread. The UI thread never waits for a file: every
// step, status text, row and the end of the batch reach it as queued calls, in order.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/queued_calls.hpp"

namespace morvane {

class BatchWorker {
public:
    // error is empty when every file was inspected.
    using Finished = std::function<void(bool ok, const QString& error)>;

    // Starts at once; calls reach receiver's thread for as long as the worker is alive.
    BatchWorker(QObject* receiver, std::vector<platform::Path> paths,
                std::shared_ptr<const CodePageTable> codePage, QueuedCalls::Targets ui,
                Finished finished);
    // Stops delivering calls and lets the thread end on its own.
    ~BatchWorker();
    BatchWorker(const BatchWorker&) = delete;
    BatchWorker& operator=(const BatchWorker&) = delete;

    // True while any batch thread of the process is still working.
    static bool anyRunning();

private:
    std::shared_ptr<QueuedCalls> calls_;
};

}  // namespace morvane
