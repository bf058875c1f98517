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
    std::lock_guard<std::mutex> lock(m_);
    receiver_ = nullptr;
    released_ = true;
    arrived_.clear();
}

void QueuedCalls::add(Call c) {
    std::lock_guard<std::mutex> lock(m_);
    if (!receiver_ || released_) throw Cancelled{};
    // A call of its own (the batch's end) goes at once, with what came before it.
    const bool now = std::holds_alternative<std::function<void()>>(c);
    arrived_.push_back(std::move(c));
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
    {
        std::lock_guard<std::mutex> lock(m_);
        for (Call& c : arrived_) ready_.push_back(std::move(c));
        arrived_.clear();
        scheduled_ = false;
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
    while (!ready_.empty()) {
        Call c = std::move(ready_.front());
        ready_.pop_front();
        std::visit(Overloaded{
                       [&](Step) {
                           if (progress) progress->step();
                           repaint = true;
                       },
                       [&](Status& s) {
                           if (progress) progress->status(s.text);
                           repaint = true;
                       },
                       [&](Repaint) { repaint = true; },
                       [&](Name& n) { sink->name(n.text); },
                       [&](InspectionResult& r) { sink->results(r); },
                       [&](Skipped) { sink->skipped(); },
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
        if (++done % 64 == 0 && !ready_.empty() && sinceFlush_.elapsed() >= kBudgetMs) {
            settle();
            QMetaObject::invokeMethod(
                receiver_, [self = shared_from_this()] { self->flush(); }, Qt::QueuedConnection);
            return;
        }
    }
    settle();
}

void QueuedCalls::post(std::function<void()> f) { add(std::move(f)); }
void QueuedCalls::step() { add(Step{}); }
void QueuedCalls::status(const std::u16string& text) { add(Status{text}); }
void QueuedCalls::repaint() { add(Repaint{}); }
void QueuedCalls::name(const std::u16string& fileName) { add(Name{fileName}); }
void QueuedCalls::results(const InspectionResult& r) { add(r); }
void QueuedCalls::skipped() { add(Skipped{}); }
void QueuedCalls::done() { add(Done{}); }
void QueuedCalls::clear() { add(Clear{}); }
void QueuedCalls::set(std::shared_ptr<const InspectionSource> source) { add(std::move(source)); }

}  // namespace morvane
