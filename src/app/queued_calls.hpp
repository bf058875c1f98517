// The core's batch interfaces carried from a worker thread to the UI thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "inspect/batch.hpp"

namespace morvane {

// Carries the calls the core makes on a worker thread to UI-side implementations of its
// interfaces, in the order they were made, at the screen's pace. The worker gathers its
// calls and hands them over where something is to be shown before it may wait (a
// repaint, the source cleared before a file is read) and where a row is complete; what
// is handed over within one frame reaches the UI thread together. There the progress
// target's repaint is made once for it (its steps and texts must only be noted until
// then), the text holder is brought to the last file's state, and the rows are written
// in order.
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
    // From the UI thread: calls still queued are dropped, the next hand-over throws Cancelled.
    void release();
    // Queues f to the receiver's thread, after the calls before it; throws Cancelled after release.
    void post(std::function<void()> f);

    void step() override;
    void status(const std::u16string& text) override;
    void repaint() override;
    void name(const platform::Path& path, const std::u16string& fileName) override;
    void results(const InspectionResult& r) override;
    void failed(const Error& error) override;
    void abandoned() override;
    void done() override;
    void clear() override;
    void set(std::shared_ptr<const InspectionSource> source) override;

private:
    // The steps made in a row, counted rather than queued one by one.
    struct Steps {
        int count = 1;
    };
    struct Status {
        std::u16string text;
    };
    struct Repaint {};
    struct Name {
        platform::Path path;
        std::u16string text;
    };
    struct Failed {
        std::string message;
    };
    struct Abandoned {};
    struct Done {};
    struct Clear {};
    // Kept small: the worker queues some ten calls a file.
    using Call = std::variant<Steps, Status, Repaint, Name, std::unique_ptr<InspectionResult>,
                              Failed, Abandoned, Done, Clear,
                              std::shared_ptr<const InspectionSource>, std::function<void()>>;

    void add(Call c, bool handOver);
    void deliver();  // UI thread: now, or at the next frame
    void flush();    // UI thread: what has arrived, within a time budget

    // Each thread's own part on its own cache line: the worker's calls never wait for
    // the line the UI thread is reading.
    // Worker thread only.
    alignas(64) std::vector<Call> gathered_;
    // Shared.
    alignas(64) std::mutex m_;
    QObject* receiver_;          // guarded by m_; null once the UI side let go
    std::vector<Call> arrived_;  // guarded by m_
    bool scheduled_ = false;     // guarded by m_: a delivery is on its way
    // UI thread only: the calls taken over, handled up to next_.
    alignas(64) const Targets targets_;
    bool released_ = false;
    std::vector<Call> ready_;
    std::size_t next_ = 0;
    QElapsedTimer sinceFlush_;
};

}  // namespace morvane
