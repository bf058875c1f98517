// The batch: each file's steps in order, and the failure rule of the front end.
#include "inspect/batch.hpp"

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>

namespace morvane {

std::u16string statusText(std::int32_t iCount, std::int32_t iSumCount,
                          std::u16string_view fileName) {
    std::u16string s = u" [ ";
    for (char c : std::to_string(iCount)) s.push_back(static_cast<char16_t>(c));
    s += u" / ";
    for (char c : std::to_string(iSumCount)) s.push_back(static_cast<char16_t>(c));
    s += u" ] ";
    s += fileName;
    return s;
}

void IllustratorSearch(const platform::Path& sFileName, std::int32_t iSumCount, std::int32_t iCount,
                       InspectionContext& ctx) {
    auto step = [&] {
        if (ctx.progress) {
            ctx.progress->step();
        }
    };
    const std::u16string name = platform::fileNameOf(platform::pathText(sFileName));
    step();
    if (ctx.progress) ctx.progress->status(statusText(iCount, iSumCount, name));
    if (ctx.sink) ctx.sink->name(name);
    if (ctx.progress) ctx.progress->repaint();
    if (ctx.holder) ctx.holder->clear();

    InspectionResult r;
    if (ctx.check) {
        // The same pass reads the check's facts; the links are looked for beside the file.
        CheckReader check(ctx.codePage);
        r = inspectFile(sFileName, *ctx.codePage, &check);
        r.check = check.finish();
        r.links = linkStatus(r.check->links, sFileName);
    } else {
        r = inspectFile(sFileName, *ctx.codePage);
    }
    if (ctx.holder) ctx.holder->set(std::make_shared<InspectionSource>(sFileName, ctx.codePage));
    // Steps 2 to 6: the searches themselves are done above, in one pass.
    for (int k = 0; k < 5; ++k) step();
    if (ctx.sink) ctx.sink->results(r);
}

namespace {

// Any failure of one file as the program's error naming it: the system's own exceptions
// (out of memory above all) carry no file and no Japanese.
void inspectOne(const platform::Path& path, std::int32_t n, std::int32_t k,
                InspectionContext& ctx) {
    try {
        IllustratorSearch(path, n, k, ctx);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        std::error_code ec;
        const platform::Path full = std::filesystem::absolute(path, ec);
        // Too large to hold is a want of memory; anything else is the program's own fault.
        const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr ||
                            dynamic_cast<const std::length_error*>(&e) != nullptr;
        throw Error(
            "ファイル \"" + toUtf8(platform::pathText(ec ? path : full)) + "\" を調べられません。" +
            (memory ? platform::systemReason(8) : std::string("内部エラーが発生しました。")));
    }
}

}  // namespace

bool inspectBatch(const std::vector<platform::Path>& paths, InspectionContext& ctx,
                  OnFailure policy, const std::function<void(const Error&)>& skipped) {
    const auto n = static_cast<std::int32_t>(paths.size());
    bool complete = true;
    for (std::int32_t k = 1; k <= n; ++k) {
        const platform::Path& path = paths[static_cast<std::size_t>(k - 1)];
        if (policy == OnFailure::StopBatch) {
            inspectOne(path, n, k, ctx);
            continue;
        }
        try {
            inspectOne(path, n, k, ctx);
        } catch (const Error& e) {
            if (skipped) skipped(e);
            // Skipped: its name leaves the empty last row.
            if (ctx.sink) ctx.sink->skipped();
            complete = false;
        }
    }
    if (ctx.sink) ctx.sink->done();
    return complete;
}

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
