#include "app/queued_calls.hpp"

#include <QMetaObject>

namespace morvane {

void QueuedCalls::release() {
    std::lock_guard<std::mutex> lock(m_);
    receiver_ = nullptr;
    released_ = true;
}

void QueuedCalls::post(std::function<void()> f) {
    std::lock_guard<std::mutex> lock(m_);
    if (!receiver_ || released_) throw Cancelled{};
    // Calls that were queued before the UI side let go are dropped on arrival.
    QMetaObject::invokeMethod(
        receiver_,
        [self = shared_from_this(), f = std::move(f)] {
            if (!self->released_) f();
        },
        Qt::QueuedConnection);
}

void QueuedCalls::step() {
    post([t = targets_.progress] { t->step(); });
}
void QueuedCalls::status(const std::u16string& text) {
    post([t = targets_.progress, text] { t->status(text); });
}
void QueuedCalls::repaint() {
    post([t = targets_.progress] { t->repaint(); });
}
void QueuedCalls::name(const std::u16string& fileName) {
    post([t = targets_.sink, fileName] { t->name(fileName); });
}
void QueuedCalls::results(const InspectionResult& r) {
    post([t = targets_.sink, r] { t->results(r); });
}
void QueuedCalls::skipped() {
    post([t = targets_.sink] { t->skipped(); });
}
void QueuedCalls::done() {
    post([t = targets_.sink] { t->done(); });
}
void QueuedCalls::clear() {
    post([t = targets_.holder] { t->clear(); });
}
void QueuedCalls::set(std::shared_ptr<const InspectionSource> source) {
    post([t = targets_.holder, source] { t->set(source); });
}

}  // namespace morvane
