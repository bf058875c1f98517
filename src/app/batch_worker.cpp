#include "app/batch_worker.hpp"

#include "inspect/inspect.hpp"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace morvane {

namespace {
std::atomic<int> threadsAlive{0};
}  // namespace

bool BatchWorker::anyRunning() { return threadsAlive.load() > 0; }

bool BatchWorker::waitForAll(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (anyRunning() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !anyRunning();
}

BatchWorker::BatchWorker(QObject* receiver, std::vector<platform::Path> paths,
                         std::shared_ptr<const CodePageTable> codePage, QueuedCalls::Targets ui,
                         Finished finished)
    : calls_(std::make_shared<QueuedCalls>(receiver, ui)) {
    // Detached: closing the program must never wait for a large file.
    ++threadsAlive;
    std::thread([calls = calls_, stop = stop_, paths = std::move(paths),
                 codePage = std::move(codePage), finished = std::move(finished), ui] {
        // The thread ends with the batch: what it read into goes with it.
        const ReadBufferRelease release;
        InspectionContext ctx;
        ctx.codePage = codePage;
        ctx.progress = ui.progress ? calls.get() : nullptr;
        ctx.sink = ui.sink ? calls.get() : nullptr;
        ctx.holder = ui.holder ? calls.get() : nullptr;
        ctx.check = true;  // every batch fills the check view too
        // Many small files: reading them on the processor's cores outruns one thread,
        // and the window's rows still come in order.
        ctx.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        ctx.stop = stop.get();
        bool ok = true;
        QString error;
        try {
            inspectBatch(paths, ctx);
        } catch (const QueuedCalls::Cancelled&) {
            --threadsAlive;
            return;
        } catch (const std::exception& e) {
            ok = false;
            error = QString::fromUtf8(e.what());
        } catch (...) {
            ok = false;
            error = QString::fromStdString(platform::internalError());
        }
        try {
            calls->post([finished, ok, error] { finished(ok, error); });
        } catch (const QueuedCalls::Cancelled&) {
        }
        --threadsAlive;
    }).detach();
}

BatchWorker::~BatchWorker() {
    calls_->release();
    requestStop();
}

void BatchWorker::requestStop() { stop_->store(true); }

bool BatchWorker::stopRequested() const { return stop_->load(); }

}  // namespace morvane
