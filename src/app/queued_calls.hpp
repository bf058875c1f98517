// The core's batch interfaces carried from a worker thread to the UI thread.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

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

}  // namespace morvane
