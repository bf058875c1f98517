// The batch: each file's steps in order, and the failure rule of the front end.
#include "inspect/batch.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace morvane {

std::u16string statusText(std::int32_t position, std::int32_t total, std::u16string_view fileName) {
    std::u16string s = u" [ ";
    for (char c : std::to_string(position)) s.push_back(static_cast<char16_t>(c));
    s += u" / ";
    for (char c : std::to_string(total)) s.push_back(static_cast<char16_t>(c));
    s += u" ] ";
    s += fileName;
    return s;
}

namespace {

// The part of a file's inspection that reads it: no calls on the context's targets, so
// it may run on any thread.
bool stopRequested(const InspectionContext& ctx) {
    return ctx.stop && ctx.stop->load(std::memory_order_relaxed);
}

InspectionResult readFile(const platform::Path& path, const InspectionContext& ctx) {
    // A stopped batch opens no further file (opening one may wait for a network).
    if (stopRequested(ctx)) throw InspectionStopped{};
    if (!ctx.check) return inspectFile(path, *ctx.codePage, nullptr, ctx.stop);
    // The same pass reads the check's facts; the links are looked for beside the file.
    CheckReader check(ctx.codePage);
    InspectionResult r = inspectFile(path, *ctx.codePage, &check, ctx.stop);
    r.check = check.finish();
    r.links = linkStatus(r.check->links, path);
    return r;
}

// Reads the files of a batch ahead of it on helper threads, a bounded number ahead.
// Waking a thread costs far more than reading a small file, so each side wakes the other
// only now and then: the batch when a run of files is ready for it (or, by itself, after
// a short wait), the helpers when half of the room ahead is free again.
class ReadAhead {
public:
    ReadAhead(const std::vector<platform::Path>& paths, const InspectionContext& ctx, int threads)
        : paths_(paths), ctx_(ctx) {
        // Where the system gives fewer threads, fewer read ahead (none: the batch reads).
        try {
            for (int t = 0; t < threads; ++t) helpers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
    }
    bool reading() const { return !helpers_.empty(); }
    ~ReadAhead() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        room_.notify_all();
        for (auto& h : helpers_) h.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // File i's values, once read; its failure passes out here, as if read here. Files
    // are taken in order.
    InspectionResult take(std::size_t i) {
        std::unique_lock<std::mutex> lock(m_);
        Slot& s = slots_[i % kAhead];
        while (s.file != i) {
            waiting_ = true;
            // A file read while nobody woke the batch is taken after this wait at most.
            ready_.wait_for(lock, std::chrono::milliseconds(2));
            waiting_ = false;
        }
        Slot mine = std::move(s);
        s = Slot{};
        taken_ = i + 1;
        const bool wake = taken_ % (kAhead / 2) == 0;
        lock.unlock();
        if (wake) room_.notify_all();
        if (mine.error) std::rethrow_exception(mine.error);
        return std::move(mine.result);
    }

private:
    // Enough for the helpers seldom to wait on small files, few enough to hold little.
    static constexpr std::size_t kAhead = 32;
    // How many files ready ahead of the batch wake it.
    static constexpr std::size_t kRun = 8;
    struct Slot {
        std::size_t file = SIZE_MAX;  // whose values these are, once read
        InspectionResult result;
        std::exception_ptr error;
    };

    void work() {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock<std::mutex> lock(m_);
                room_.wait(lock, [&] {
                    return stop_ || next_ >= paths_.size() || next_ < taken_ + kAhead;
                });
                if (stop_ || next_ >= paths_.size()) return;
                i = next_++;
            }
            Slot s;
            try {
                s.result = readFile(paths_[i], ctx_);
            } catch (...) {
                s.error = std::current_exception();
            }
            s.file = i;
            bool wake;
            {
                std::lock_guard<std::mutex> lock(m_);
                slots_[i % kAhead] = std::move(s);
                wake = waiting_ && (i + 1 >= taken_ + kRun || i + 1 == paths_.size() ||
                                    next_ >= taken_ + kAhead);
            }
            if (wake) ready_.notify_one();
        }
    }

    const std::vector<platform::Path>& paths_;
    const InspectionContext& ctx_;
    std::mutex m_;
    std::condition_variable ready_, room_;
    std::array<Slot, kAhead> slots_;  // guarded by m_
    std::size_t next_ = 0;            // guarded by m_: the next file a helper reads
    std::size_t taken_ = 0;           // guarded by m_: files the batch has taken
    bool waiting_ = false;            // guarded by m_: the batch waits for a file
    bool stop_ = false;               // guarded by m_
    std::vector<std::thread> helpers_;
};

// One file's steps; its values are read here or taken from those read ahead.
void searchFile(const platform::Path& path, std::int32_t total, std::int32_t position,
                InspectionContext& ctx, ReadAhead* ahead) {
    auto step = [&] {
        if (ctx.progress) {
            ctx.progress->step();
        }
    };
    const std::u16string name = platform::fileNameOf(platform::pathText(path));
    step();
    if (ctx.progress) ctx.progress->status(statusText(position, total, name));
    if (ctx.sink) ctx.sink->name(path, name);
    if (ctx.progress) ctx.progress->repaint();
    if (ctx.holder) ctx.holder->clear();

    const InspectionResult r =
        ahead ? ahead->take(static_cast<std::size_t>(position - 1)) : readFile(path, ctx);
    if (ctx.holder) ctx.holder->set(std::make_shared<InspectionSource>(path, ctx.codePage));
    // Steps 2 to 6: the searches themselves are done above, in one pass.
    for (int k = 0; k < 5; ++k) step();
    if (ctx.sink) ctx.sink->results(r);
}

}  // namespace

void IllustratorSearch(const platform::Path& sFileName, std::int32_t iSumCount, std::int32_t iCount,
                       InspectionContext& ctx) {
    searchFile(sFileName, iSumCount, iCount, ctx, nullptr);
}

namespace {

// Any failure of one file as the program's error naming it: the system's own exceptions
// (out of memory above all) carry no file and no Japanese.
void inspectOne(const platform::Path& path, std::int32_t n, std::int32_t k, InspectionContext& ctx,
                ReadAhead* ahead) {
    try {
        searchFile(path, n, k, ctx, ahead);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        // Too large to hold is a want of memory; anything else is the program's own fault.
        const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr ||
                            dynamic_cast<const std::length_error*>(&e) != nullptr;
        throw Error(
            platform::fileMessage(platform::FileStep::Inspect, path,
                                  memory ? platform::systemReason(8) : platform::internalError()));
    }
}

}  // namespace

bool inspectBatch(const std::vector<platform::Path>& paths, InspectionContext& ctx,
                  const std::function<void(const Error&)>& failed) {
    const auto n = static_cast<std::int32_t>(paths.size());
    std::optional<ReadAhead> ahead;
    if (ctx.threads > 1 && n > 1) {
        ahead.emplace(paths, ctx, std::min(ctx.threads, n));
        if (!ahead->reading()) ahead.reset();
    }
    ReadAhead* a = ahead ? &*ahead : nullptr;
    bool complete = true;
    for (std::int32_t k = 1; k <= n; ++k) {
        if (stopRequested(ctx)) {
            complete = false;
            break;
        }
        const platform::Path& path = paths[static_cast<std::size_t>(k - 1)];
        try {
            inspectOne(path, n, k, ctx, a);
        } catch (const InspectionStopped&) {
            if (ctx.sink) ctx.sink->abandoned();
            complete = false;
            break;
        } catch (const Error& e) {
            if (failed) failed(e);
            if (ctx.sink) ctx.sink->failed(e);
            complete = false;
        }
    }
    if (ctx.sink) ctx.sink->done();
    return complete;
}

std::vector<platform::Path> expandFolders(const std::vector<platform::Path>& paths) {
    namespace fs = std::filesystem;
    std::vector<platform::Path> out;
    for (const auto& p : paths) {
        std::error_code ec;
        if (!fs::is_directory(p, ec)) {
            out.push_back(p);
            continue;
        }
        std::vector<platform::Path> found;
        // Symbolic links to folders are not followed, so a loop cannot hold the batch.
        for (fs::recursive_directory_iterator
                 it(p, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (!it->is_regular_file(fe)) continue;
            std::u16string ext = it->path().extension().u16string();
            for (auto& c : ext) {
                if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            }
            if (ext == u".ai" || ext == u".eps") found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace morvane
