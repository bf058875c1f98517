#include "app/batch.hpp"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace morvane {

namespace {
std::atomic<int> threadsAlive{0};
}  // namespace

bool BatchWorker::anyRunning() { return threadsAlive.load() > 0; }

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

BatchWorker::BatchWorker(QObject* receiver, std::vector<platform::Path> paths,
                         std::shared_ptr<const CodePageTable> codePage, QueuedCalls::Targets ui,
                         Finished finished)
    : calls_(std::make_shared<QueuedCalls>(receiver, ui)) {
    // Detached: closing the program must never wait for a large file.
    ++threadsAlive;
    std::thread([calls = calls_, running = running_, paths = std::move(paths),
                 codePage = std::move(codePage), finished = std::move(finished), ui] {
        InspectionContext ctx;
        ctx.codePage = codePage;
        ctx.progress = ui.progress ? calls.get() : nullptr;
        ctx.sink = ui.sink ? calls.get() : nullptr;
        ctx.holder = ui.holder ? calls.get() : nullptr;
        ctx.check = true;  // every batch fills the check view too
        bool ok = true;
        QString error;
        try {
            inspectBatch(paths, ctx, OnFailure::StopBatch);
        } catch (const QueuedCalls::Cancelled&) {
            *running = false;
            --threadsAlive;
            return;
        } catch (const std::exception& e) {
            ok = false;
            error = QString::fromUtf8(e.what());
        } catch (...) {
            ok = false;
            error = QStringLiteral("Unknown error");
        }
        try {
            calls->post([finished, ok, error] { finished(ok, error); });
        } catch (const QueuedCalls::Cancelled&) {
        }
        *running = false;
        --threadsAlive;
    }).detach();
}

BatchWorker::~BatchWorker() { calls_->release(); }

}  // namespace morvane
