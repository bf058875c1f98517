#include "app/batch_worker.hpp"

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

std::vector<platform::Path> expandDropped(const std::vector<platform::Path>& paths) {
    namespace fs = std::filesystem;
    std::vector<platform::Path> out;
    for (const auto& p : paths) {
        std::error_code ec;
        if (!fs::is_directory(p, ec)) {
            out.push_back(p);
            continue;
        }
        std::vector<platform::Path> found;
        for (fs::recursive_directory_iterator
                 it(p, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (!it->is_regular_file(fe)) continue;
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
                return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            });
            if (ext == ".ai" || ext == ".eps") found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace morvane
