// The desktop program during a batch: its time beside the core inspecting the same files
// alone, the longest gap between two turns of the event loop, and whether every row and
// the bar's end arrived. Rounds alternate (core, batch, core, ...) so both see the same
// machine; medians are compared.
// Usage: morvane-gui-bench [--rounds N] NAME FILE...
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs.hpp"
#include "app/grid.hpp"
#include "app/main_window.hpp"
#include "app/progress_window.hpp"
#include "inspect/batch.hpp"

namespace {
struct SilentDialogs : morvane::Dialogs {
    void warning(QWidget*, const QString&, const QString&) override {}
    void critical(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) {
        rounds = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (argc < first + 2) {
        std::fprintf(stderr, "usage: morvane-gui-bench [--rounds N] NAME FILE...\n");
        return 2;
    }
    const std::string name = argv[first];
    QApplication app(argc, argv);
    std::vector<morvane::platform::Path> files;
    for (int i = first + 1; i < argc; ++i) files.emplace_back(argv[i]);
    const auto cp = morvane::platform::codePage(morvane::platform::ansiCodePage());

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
    clock.start();

    std::vector<double> core, plain, batch, stalls, sorts;
    bool allRows = true, barEnd = true;
    const int n = static_cast<int>(files.size());
    for (int round = 0; round < rounds; ++round) {
        // The core alone on one thread, as morvane-cli runs it: reading what the window
        // reads (the check's facts too, every window batch fills the チェック tab), and
        // the simple view's reading alone.
        for (const bool check : {true, false}) {
            const auto t0 = std::chrono::steady_clock::now();
            morvane::InspectionContext ctx;
            ctx.codePage = cp;
            ctx.check = check;
            morvane::inspectBatch(files, ctx);
            (check ? core : plain)
                .push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
        }

        int barValue = -1, barMax = 0;
        last = clock.nsecsElapsed();
        worst = 0;
        tick.start(5);
        const qint64 begin = clock.nsecsElapsed();
        w.runBatch(files);
        if (auto p = w.progressWindow()) {
            barMax = p->bar()->maximum();
            QObject::connect(p->bar(), &QProgressBar::valueChanged, [&](int v) { barValue = v; });
        }
        w.waitForBatch();
        batch.push_back(static_cast<double>(clock.nsecsElapsed() - begin) / 1e6);
        tick.stop();
        stalls.push_back(static_cast<double>(std::max(worst, clock.nsecsElapsed() - last)) / 1e6);
        // Heading, one row a file, and the empty last row.
        allRows =
            allRows && w.simpleView().rowCount() == n + 2 && w.detailView().rowCount() == n + 2;
        barEnd = barEnd && barValue == barMax && barMax == 6 * n;
        // A click on a heading of the page shown: sorted and painted again.
        for (int column = 0; column < 3; ++column) {
            const qint64 at = clock.nsecsElapsed();
            emit w.simpleGrid()->horizontalHeader()->sectionClicked(column);
            w.simpleGrid()->viewport()->repaint();
            sorts.push_back(static_cast<double>(clock.nsecsElapsed() - at) / 1e6);
        }
        w.SpeedButton4Click();  // clear the views between rounds
        QCoreApplication::processEvents();
    }

    const double c = median(core), b = median(batch);
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    const bool ok = b <= 1.3 * c && stall <= 100 && allRows && barEnd;
    std::fflush(stderr);
    std::printf(
        "%-16s core alone %8.1f ms   batch in the window %8.1f ms (%.2fx)   longest stall "
        "%6.1f ms (median round %.1f)   rows %s, bar %s   %s\n",
        name.c_str(), c, b, b / c, stall, median(stalls), allRows ? "all" : "MISSING",
        barEnd ? "at its end" : "SHORT", ok ? "ok" : "MISSED");
    std::printf("%-16s core alone without the check %8.1f ms (the window %.2fx)\n", name.c_str(),
                median(plain), b / median(plain));
    // Target: any sort, of 10,000 rows too, within 200 ms.
    const double sorted = *std::max_element(sorts.begin(), sorts.end());
    std::printf("%-16s sorting by a heading: median %.1f ms, longest %.1f ms   %s\n", name.c_str(),
                median(sorts), sorted, sorted <= 200 ? "ok" : "MISSED");
    return 0;
}
