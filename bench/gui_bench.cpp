// The desktop program's responsiveness during a batch: the longest gap between two
// turns of the event loop, and the batch's time beside the core inspecting the same files.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/dialogs.hpp"
#include "app/main_window.hpp"
#include "inspect/batch.hpp"

namespace {
struct SilentDialogs : morvane::Dialogs {
    void warning(QWidget*, const QString&, const QString&) override {}
    void critical(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: morvane-gui-bench FILE...\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::vector<morvane::platform::Path> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    const auto cp = morvane::platform::codePage(morvane::platform::ansiCodePage());

    // The core alone, as morvane-cli runs it; best of seven, like the batches below.
    double coreMs = 1e300;
    for (int round = 0; round < 7; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < files.size(); ++k) {
            morvane::InspectionContext ctx;
            ctx.codePage = cp;
            morvane::IllustratorSearch(files[k], static_cast<std::int32_t>(files.size()),
                                       static_cast<std::int32_t>(k + 1), ctx);
        }
        coreMs = std::min(
            coreMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
    }

    SilentDialogs dialogs;
    morvane::MainOptions o;
    o.dialogs = &dialogs;
    o.listFile = std::filesystem::temp_directory_path() / "morvane-gui-bench-none.ini";
    o.codePage = cp;
    morvane::TF_main w(o);
    w.showCentred();
    QCoreApplication::processEvents();

    // A timer every 5 ms: the longest wait between its turns is how long the loop stalled.
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    double guiMs = 1e300;
    clock.start();
    tick.start(5);
    for (int round = 0; round < 7; ++round) {
        const qint64 begin = clock.nsecsElapsed();
        w.runBatch(files);
        w.waitForBatch();
        guiMs = std::min(guiMs, static_cast<double>(clock.nsecsElapsed() - begin) / 1e6);
        w.SpeedButton4Click();  // clear the views between rounds
    }
    tick.stop();

    std::fflush(stderr);
    std::printf(
        "core alone: %.0f ms; batch in the window: %.0f ms (%+.1f %%); longest event-loop "
        "stall: %.1f ms  %s\n",
        coreMs, guiMs, (guiMs / coreMs - 1) * 100, static_cast<double>(worst) / 1e6,
        worst <= 100'000'000 && guiMs <= coreMs * 1.1 ? "ok" : "MISSED");
    return 0;
}
