// An inspection batch on a worker thread. The UI thread never waits for a file: every
// step, status text, row and the end of the batch reach it as queued calls, in order.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "inspect/batch.hpp"

namespace morvane {

// Carries the calls the core makes on a worker thread to UI-side implementations of its
// interfaces: each call is queued to the receiver's thread, in the order it was made.
class QueuedCalls : public ProgressObserver,
                    public ResultSink,
                    public TextHolder,
                    public std::enable_shared_from_this<QueuedCalls> {
public:
    // Thrown on the worker thread once the UI side has let go: the batch stops there.
    struct Cancelled {};
    // The UI side's implementations; all are called on the receiver's thread.
    struct Targets {
        ProgressObserver* progress = nullptr;
        ResultSink* sink = nullptr;
        TextHolder* holder = nullptr;
    };

    QueuedCalls(QObject* receiver, Targets targets) : receiver_(receiver), targets_(targets) {}
    // From the UI thread: calls still queued are dropped, the next one throws Cancelled.
    void release();
    // Queues f to the receiver's thread; throws Cancelled after release.
    void post(std::function<void()> f);

    void step() override;
    void status(const std::u16string& text) override;
    void repaint() override;
    void name(const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;
    void skipped() override;
    void done() override;
    void clear() override;
    void set(std::shared_ptr<const InspectionSource> source) override;

private:
    std::mutex m_;
    QObject* receiver_;  // null once the UI side let go
    std::atomic<bool> released_{false};
    const Targets targets_;
};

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

    // True until the thread has left the batch.
    bool running() const { return *running_; }
    // True while any batch thread of the process is still working.
    static bool anyRunning();

private:
    std::shared_ptr<QueuedCalls> calls_;
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace morvane
