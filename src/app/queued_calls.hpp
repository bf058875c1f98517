// The core's batch interfaces carried from a worker thread to the UI thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "inspect/batch.hpp"

namespace morvane {

// Carries the calls the core makes on a worker thread to UI-side implementations of its
// interfaces, in the order they were made, at the screen's pace: the calls that arrive
// within one frame reach the UI thread together. There the progress target's repaint is
// made once for them (its steps and texts must only be noted until then), the text
// holder is brought to the last file's state, and the rows are written in order.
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
    // Queues f to the receiver's thread, after the calls before it; throws Cancelled after release.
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
    struct Step {};
    struct Status {
        std::u16string text;
    };
    struct Repaint {};
    struct Name {
        std::u16string text;
    };
    struct Skipped {};
    struct Done {};
    struct Clear {};
    using Call = std::variant<Step, Status, Repaint, Name, InspectionResult, Skipped, Done, Clear,
                              std::shared_ptr<const InspectionSource>, std::function<void()>>;

    void add(Call c);
    void deliver();  // UI thread: now, or at the next frame
    void flush();    // UI thread: what has arrived, within a time budget

    std::mutex m_;
    QObject* receiver_;  // null once the UI side let go
    std::atomic<bool> released_{false};
    const Targets targets_;
    std::vector<Call> arrived_;  // guarded by m_
    bool scheduled_ = false;     // guarded by m_: a delivery is on its way
    // UI thread only.
    std::deque<Call> ready_;
    QElapsedTimer sinceFlush_;
};

}  // namespace morvane
