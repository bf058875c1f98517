#include "app/batch.hpp"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace morvane {

namespace {
struct Cancelled {};
std::atomic<int> threadsAlive{0};
}  // namespace

bool BatchWorker::anyRunning() { return threadsAlive.load() > 0; }

struct BatchWorker::Shared : ProgressObserver,
                             ResultSink,
                             TextHolder,
                             std::enable_shared_from_this<BatchWorker::Shared> {
    std::mutex m;
    QObject* receiver = nullptr;  // null once the UI side let go
    std::atomic<bool> cancelled{false};
    std::atomic<bool> running{true};
    BatchEvents events;

    // Queues f to the UI thread; throws Cancelled so a dropped batch stops at its next step.
    // Calls that were queued before the UI side let go are dropped on arrival.
    template <class F>
    void post(F f) {
        std::lock_guard<std::mutex> lock(m);
        if (!receiver || cancelled) throw Cancelled{};
        QMetaObject::invokeMethod(
            receiver,
            [s = shared_from_this(), f = std::move(f)] {
                if (!s->cancelled) f(*s);
            },
            Qt::QueuedConnection);
    }

    void step() override {
        post([](Shared& s) { s.events.step(); });
    }
    void status(const std::u16string& text) override {
        post([text](Shared& s) { s.events.status(text); });
    }
    void repaint() override {
        post([](Shared& s) { s.events.repaint(); });
    }
    void name(const std::u16string& fileName) override {
        post([fileName](Shared& s) { s.events.name(fileName); });
    }
    void results(const InspectionResult& r) override {
        post([r](Shared& s) { s.events.results(r); });
    }
    void clear() override {
        post([](Shared& s) { s.events.holderClear(); });
    }
    void set(std::shared_ptr<const InspectionSource> source) override {
        post([source](Shared& s) { s.events.holderSet(source); });
    }
};

BatchWorker::BatchWorker(QObject* receiver, std::vector<platform::Path> paths,
                         std::shared_ptr<const CodePageTable> codePage, BatchEvents events)
    : shared_(std::make_shared<Shared>()) {
    shared_->receiver = receiver;
    shared_->events = std::move(events);
    // Detached: closing the program must never wait for a large file.
    ++threadsAlive;
    std::thread([s = shared_, paths = std::move(paths), codePage = std::move(codePage)] {
        InspectionContext ctx;
        ctx.codePage = codePage;
        ctx.progress = s.get();
        ctx.sink = s.get();
        ctx.holder = s.get();
        const auto n = static_cast<std::int32_t>(paths.size());
        bool ok = true;
        QString error;
        try {
            for (std::int32_t k = 1; k <= n; ++k)
                IllustratorSearch(paths[static_cast<std::size_t>(k - 1)], n, k, ctx);
        } catch (const Cancelled&) {
            s->running = false;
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
            s->post([ok, error](Shared& sh) { sh.events.finished(ok, error); });
        } catch (const Cancelled&) {
        }
        s->running = false;
        --threadsAlive;
    }).detach();
}

BatchWorker::~BatchWorker() {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->receiver = nullptr;
    shared_->cancelled = true;
}

bool BatchWorker::running() const { return shared_->running; }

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
