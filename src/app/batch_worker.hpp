// An inspection batch on a worker thread. The UI thread never waits for a file: every
// step, status text, row and the end of the batch reach it as queued calls, in order.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/queued_calls.hpp"

namespace morvane {

class BatchWorker {
public:
    // ok is false, with the message, only when the batch itself failed; the files that
    // could not be read reach the sink.
    using Finished = std::function<void(bool ok, const QString& error)>;

    // Starts at once; calls reach receiver's thread for as long as the worker is alive.
    BatchWorker(QObject* receiver, std::vector<platform::Path> paths,
                std::shared_ptr<const CodePageTable> codePage, QueuedCalls::Targets ui,
                Finished finished);
    // Stops delivering calls and asks the thread to stop; it ends on its own.
    ~BatchWorker();
    // Asks the batch to stop: no further file is started, the one being read is left,
    // and the batch ends as usual.
    void requestStop();
    bool stopRequested() const;
    BatchWorker(const BatchWorker&) = delete;
    BatchWorker& operator=(const BatchWorker&) = delete;

    // True while any batch thread of the process is still working.
    static bool anyRunning();
    // Waits up to ms milliseconds for every batch thread to end; true when none is left.
    static bool waitForAll(int ms);

private:
    std::shared_ptr<QueuedCalls> calls_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace morvane
