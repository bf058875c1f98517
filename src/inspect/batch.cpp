// The batch: each file's steps in order, and the failure rule of the front end.
#include "inspect/batch.hpp"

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

    const InspectionResult r = inspectFile(sFileName, *ctx.codePage);
    if (ctx.holder) ctx.holder->set(std::make_shared<InspectionSource>(sFileName, ctx.codePage));
    // Steps 2 to 6: the searches themselves are done above, in one pass.
    for (int k = 0; k < 5; ++k) step();
    if (ctx.sink) ctx.sink->results(r);
}

bool inspectBatch(const std::vector<platform::Path>& paths, InspectionContext& ctx,
                  OnFailure policy, const std::function<void(const Error&)>& skipped) {
    const auto n = static_cast<std::int32_t>(paths.size());
    bool complete = true;
    for (std::int32_t k = 1; k <= n; ++k) {
        const platform::Path& path = paths[static_cast<std::size_t>(k - 1)];
        if (policy == OnFailure::StopBatch) {
            IllustratorSearch(path, n, k, ctx);
            continue;
        }
        try {
            IllustratorSearch(path, n, k, ctx);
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

}  // namespace morvane
