// The batch: each file's steps in order, and the failure rule of the front end.
#include "inspect/batch.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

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

bool stopRequested(const InspectionContext& ctx) {
    return ctx.stop && ctx.stop->load(std::memory_order_relaxed);
}

// The part of a file's inspection that reads it: no calls on the context's targets, so
// it may run on any thread. The file's values but the links' go into r, whatever it held:
// the check's lists are written in the memory an earlier file's left there, so that a batch
// of many files does not make them anew for each.
// The same pass reads the check's facts into `check`, one reader a thread kept from file to
// file with its memory. It is owned by the thread's loop, not thread_local: MinGW frees a
// thread's storage before such an object's destructor runs at the thread's end.
void readFile(const platform::Path& path, const InspectionContext& ctx, CheckReader& check,
              InspectionResult& r) {
    // A stopped batch opens no further file (opening one may wait for a network).
    if (stopRequested(ctx)) throw InspectionStopped{};
    if (!ctx.check) {
        inspectFile(path, *ctx.codePage, r, nullptr, ctx.stop);
        r.check.reset();
        return;
    }
    // The batch looks for the links.
    check.reset(ctx.codePage);
    inspectFile(path, *ctx.codePage, r, &check, ctx.stop);
    if (!r.check) r.check.emplace();
    check.finish(*r.check);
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

    // File i's values into r, once read; its failure passes out here, as if read here. Files
    // are taken in order. What r held goes back for a later file's values to be read into.
    void take(std::size_t i, InspectionResult& r) {
        std::unique_lock<std::mutex> lock(m_);
        Slot& s = slots_[i % kAhead];
        while (s.file != i) {
            waiting_ = true;
            // A file read while nobody woke the batch is taken after this wait at most.
            ready_.wait_for(lock, std::chrono::milliseconds(2));
            waiting_ = false;
        }
        std::swap(r, s.result);
        const std::exception_ptr error = std::exchange(s.error, nullptr);
        s.file = SIZE_MAX;
        taken_ = i + 1;
        const bool wake = taken_ % (kAhead / 2) == 0;
        lock.unlock();
        if (wake) room_.notify_all();
        if (error) std::rethrow_exception(error);
    }

    // A file the batch gave up before taking its values (its row failed first) is taken all
    // the same: its slot must be emptied in order, or its late values could overwrite a
    // later file's there and the batch would wait for that file forever.
    void skip(std::size_t i) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (taken_ > i) return;
        }
        try {
            InspectionResult r;
            take(i, r);
        } catch (...) {
        }
    }

private:
    // Enough for the helpers seldom to wait on small files, few enough to hold little.
    static constexpr std::size_t kAhead = 32;
    // How many files ready ahead of the batch wake it.
    static constexpr std::size_t kRun = 8;
    struct Slot {
        std::size_t file = SIZE_MAX;  // whose values these are, once read
        // Until then, the values of a file taken before: their memory is read into again.
        InspectionResult result;
        std::exception_ptr error;
    };

    void work() {
        const ReadBufferRelease release;
        CheckReader check(nullptr);
        for (;;) {
            std::size_t i;
            InspectionResult r;
            {
                std::unique_lock<std::mutex> lock(m_);
                room_.wait(lock, [&] {
                    return stop_ || next_ >= paths_.size() || next_ < taken_ + kAhead;
                });
                if (stop_ || next_ >= paths_.size()) return;
                i = next_++;
                // The file kAhead before i, if any, was taken: its values are read over.
                r = std::move(slots_[i % kAhead].result);
            }
            std::exception_ptr error;
            try {
                readFile(paths_[i], ctx_, check, r);
            } catch (...) {
                error = std::current_exception();
            }
            bool wake;
            {
                std::lock_guard<std::mutex> lock(m_);
                Slot& s = slots_[i % kAhead];
                s.result = std::move(r);
                s.error = std::move(error);
                s.file = i;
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

// What the batch's own thread keeps from file to file: the folders the links are looked
// for in, each listed once, the check's reader for the files it reads itself, and the
// values of the file in hand, their memory used again for the next.
struct BatchOwn {
    LinkFolders folders;
    CheckReader check{nullptr};
    InspectionResult result;
};

// One file's steps; its values are read here or taken from those read ahead.
void searchFile(const platform::Path& path, std::int32_t total, std::int32_t position,
                InspectionContext& ctx, ReadAhead* ahead, BatchOwn& own) {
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

    InspectionResult& r = own.result;
    if (ahead) {
        ahead->take(static_cast<std::size_t>(position - 1), r);
    } else {
        readFile(path, ctx, own.check, r);
    }
    if (r.check) own.folders.status(r.check->links, path, r.links);
    if (ctx.holder) ctx.holder->set(std::make_shared<InspectionSource>(path, ctx.codePage));
    // Steps 2 to 6: the searches themselves are done above, in one pass.
    for (int k = 0; k < 5; ++k) step();
    if (ctx.sink) ctx.sink->results(r);
}

}  // namespace

void IllustratorSearch(const platform::Path& sFileName, std::int32_t iSumCount, std::int32_t iCount,
                       InspectionContext& ctx) {
    BatchOwn own;
    searchFile(sFileName, iSumCount, iCount, ctx, nullptr, own);
}

namespace {

// Any failure of one file as the program's error naming it: the system's own exceptions
// (out of memory above all) carry no file and no Japanese.
void inspectOne(const platform::Path& path, std::int32_t n, std::int32_t k, InspectionContext& ctx,
                ReadAhead* ahead, BatchOwn& own) {
    try {
        searchFile(path, n, k, ctx, ahead, own);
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
    BatchOwn own;
    bool complete = true;
    for (std::int32_t k = 1; k <= n; ++k) {
        if (stopRequested(ctx)) {
            complete = false;
            break;
        }
        const platform::Path& path = paths[static_cast<std::size_t>(k - 1)];
        try {
            inspectOne(path, n, k, ctx, a, own);
        } catch (const InspectionStopped&) {
            if (ctx.sink) ctx.sink->abandoned();
            complete = false;
            break;
        } catch (const Error& e) {
            if (a) a->skip(static_cast<std::size_t>(k - 1));
            if (failed) failed(e);
            if (ctx.sink) ctx.sink->failed(e);
            complete = false;
        }
    }
    if (ctx.sink) ctx.sink->done();
    return complete;
}

namespace {

bool inspectedName(const platform::Path& name) {
    std::u16string ext = name.extension().u16string();
    for (auto& c : ext) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return ext == u".ai" || ext == u".eps";
}

// One folder met on the walk: its entries in the walk's order, and how far the walk got.
struct Visit {
    platform::Path folder;
    std::vector<platform::FolderEntry> entries;
    std::size_t next = 0;
};

// The folder's entries by name, each name by its UTF-16 code units: then the walk gives the
// files in the order of their paths compared name by name.
Visit visit(platform::Path folder, platform::FolderListing listing) {
    struct Keyed {
        std::u16string key;
        platform::FolderEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(listing.entries.size());
    for (auto& e : listing.entries) keyed.push_back({platform::nameText(e.name), std::move(e)});
    // Names that decode alike (bytes that are no UTF-8) keep an order of their own.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.entry.name < b.entry.name;
    });
    Visit v{std::move(folder), {}, 0};
    v.entries.reserve(keyed.size());
    for (auto& k : keyed) v.entries.push_back(std::move(k.entry));
    return v;
}

// Depth first, with a stack of its own: folders may nest deeper than a thread's stack.
void walk(const platform::Path& root, std::vector<platform::Path>& out,
          const std::function<void(const Error&)>& unreadable) {
    using Kind = platform::FolderEntry::Kind;
    // A folder met twice is a loop (or a bind mount): walked once. A folder whose identity
    // the system does not give is walked whatever it is; without links no loop is left.
    std::set<std::array<std::uint64_t, 3>> seen;
    std::vector<Visit> stack;
    auto enter = [&](const platform::Path& folder, bool followLink) {
        try {
            platform::FolderListing listing = platform::listFolder(folder, followLink);
            const bool known = listing.index != 0 || listing.indexHigh != 0;
            if (!known || seen.insert({listing.device, listing.index, listing.indexHigh}).second)
                stack.push_back(visit(folder, std::move(listing)));
        } catch (const Error& e) {
            if (unreadable) unreadable(e);
        }
    };
    enter(root, true);
    while (!stack.empty()) {
        Visit& v = stack.back();
        if (v.next == v.entries.size()) {
            stack.pop_back();
            continue;
        }
        const platform::FolderEntry& e = v.entries[v.next++];
        const platform::Path path = v.folder / e.name;
        if (e.kind == Kind::Folder) {
            enter(path, false);  // may grow the stack: v is not used after this
        } else if ((e.kind == Kind::File || e.kind == Kind::Link) && inspectedName(e.name)) {
            out.push_back(path);
        }
    }
}

}  // namespace

std::vector<platform::Path> expandFolders(const std::vector<platform::Path>& paths,
                                          const std::function<void(const Error&)>& unreadable) {
    std::vector<platform::Path> out;
    for (const auto& p : paths) {
        if (platform::isFolder(p)) {
            walk(p, out, unreadable);
        } else {
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace morvane
