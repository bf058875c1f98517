#include "app/queued_calls.hpp"

#include <QMetaObject>
#include <QTimer>

namespace morvane {

namespace {
// A frame of a 60 Hz screen: calls arriving within it are handled together.
constexpr qint64 kFrameMs = 16;
// The longest the UI thread works through calls before the event loop turns again.
constexpr qint64 kBudgetMs = 25;

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

void QueuedCalls::release() {
    released_ = true;
    std::lock_guard<std::mutex> lock(m_);
    receiver_ = nullptr;
    arrived_.clear();
}

void QueuedCalls::add(Call c, bool handOver) {
    // The steps made in a row travel as one count.
    if (auto* steps = std::get_if<Steps>(&c); steps && !gathered_.empty())
        if (auto* last = std::get_if<Steps>(&gathered_.back())) {
            last->count += steps->count;
            return;
        }
    gathered_.push_back(std::move(c));
    if (!handOver) return;
    // A call of its own (the batch's end) goes at once, with what came before it.
    const bool now = std::holds_alternative<std::function<void()>>(gathered_.back());
    std::lock_guard<std::mutex> lock(m_);
    if (!receiver_) throw Cancelled{};
    if (arrived_.empty())
        arrived_.swap(gathered_);
    else
        for (Call& g : gathered_) arrived_.push_back(std::move(g));
    gathered_.clear();
    if (scheduled_ && !now) return;
    scheduled_ = true;
    // Calls that were queued before the UI side let go are dropped on arrival.
    QMetaObject::invokeMethod(
        receiver_,
        [self = shared_from_this(), now] {
            if (now)
                self->flush();
            else
                self->deliver();
        },
        Qt::QueuedConnection);
}

void QueuedCalls::deliver() {
    if (released_) return;
    const qint64 wait = sinceFlush_.isValid() ? kFrameMs - sinceFlush_.elapsed() : 0;
    if (wait <= 0) return flush();
    std::lock_guard<std::mutex> lock(m_);
    if (receiver_)
        QTimer::singleShot(wait, receiver_, [self = shared_from_this()] { self->flush(); });
}

void QueuedCalls::flush() {
    if (released_) return;
    sinceFlush_.start();
    // Taken over in one swap: the worker never waits while the calls are handled.
    std::vector<Call> incoming;
    {
        std::lock_guard<std::mutex> lock(m_);
        incoming.swap(arrived_);
        scheduled_ = false;
    }
    if (next_ >= ready_.size()) {
        ready_ = std::move(incoming);
        next_ = 0;
    } else {
        for (Call& c : incoming) ready_.push_back(std::move(c));
    }
    ProgressObserver* progress = targets_.progress;
    ResultSink* sink = targets_.sink;
    TextHolder* holder = targets_.holder;
    // The progress window and the source page only show the latest state: brought up to
    // date once, before anything else the batch asked for, and at the end.
    bool repaint = false, holderChanged = false;
    std::shared_ptr<const InspectionSource> source;
    auto settle = [&] {
        if (holderChanged && holder) {
            holder->clear();
            if (source) holder->set(source);
        }
        if (repaint && progress) progress->repaint();
        holderChanged = repaint = false;
        source.reset();
    };
    int done = 0;
    while (next_ < ready_.size()) {
        Call c = std::move(ready_[next_++]);
        std::visit(Overloaded{
                       [&](Steps s) {
                           if (progress)
                               for (int k = 0; k < s.count; ++k) progress->step();
                           repaint = true;
                       },
                       [&](Status& s) {
                           if (progress) progress->status(s.text);
                           repaint = true;
                       },
                       [&](Repaint) { repaint = true; },
                       [&](Name& n) { sink->name(n.path, n.text); },
                       [&](std::unique_ptr<InspectionResult>& r) { sink->results(*r); },
                       [&](Failed& f) { sink->failed(Error(f.message)); },
                       [&](Abandoned) { sink->abandoned(); },
                       [&](Done) { sink->done(); },
                       [&](Clear) {
                           holderChanged = true;
                           source.reset();
                       },
                       [&](std::shared_ptr<const InspectionSource>& s) {
                           holderChanged = true;
                           source = std::move(s);
                       },
                       [&](std::function<void()>& f) {
                           settle();
                           f();
                       },
                   },
                   c);
        if (released_) return;
        // Behind the worker: let the event loop turn, and go on right after.
        if (++done % 64 == 0 && next_ < ready_.size() && sinceFlush_.elapsed() >= kBudgetMs) {
            settle();
            QMetaObject::invokeMethod(
                receiver_, [self = shared_from_this()] { self->flush(); }, Qt::QueuedConnection);
            return;
        }
    }
    settle();
}

void QueuedCalls::post(std::function<void()> f) { add(std::move(f), true); }
void QueuedCalls::step() { add(Steps{}, false); }
void QueuedCalls::status(const std::u16string& text) { add(Status{text}, false); }
void QueuedCalls::repaint() { add(Repaint{}, true); }
void QueuedCalls::name(const platform::Path& path, const std::u16string& fileName) {
    add(Name{path, fileName}, false);
}
void QueuedCalls::results(const InspectionResult& r) {
    add(std::make_unique<InspectionResult>(r), true);
}
void QueuedCalls::failed(const Error& error) { add(Failed{error.what()}, true); }
void QueuedCalls::abandoned() { add(Abandoned{}, true); }
void QueuedCalls::done() { add(Done{}, true); }
void QueuedCalls::clear() { add(Clear{}, true); }
void QueuedCalls::set(std::shared_ptr<const InspectionSource> source) {
    add(std::move(source), false);
}

}  // namespace morvane
