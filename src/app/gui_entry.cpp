// The program entry: the main window, then the message loop.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_worker.hpp"
#include "app/error_report.hpp"
#include "app/main_window.hpp"
#include "app/session.hpp"
#include "app/settings.hpp"
#include "export/csv_export.hpp"
#include "look/look.hpp"

namespace {

// For the release check: with MORVANE_VIEWS_TO naming a folder, the rows the window holds
// once its start-up batch has ended go there as the export writes them, simple.csv first.
void writeViewsWhenDone(morvane::TF_main& w, const QString& folder) {
    QTimer::singleShot(0, &w, [&w, folder] {
        try {
            if (w.batchRunning()) w.waitForBatch();
            const auto cp = morvane::platform::codePage(morvane::platform::ansiCodePage());
            const auto dir = morvane::platform::pathFromText(folder.toStdU16String());
            morvane::exportView(w.simpleView(), dir / "simple.csv", *cp);
            morvane::exportView(w.detailView(), dir / "detail.csv", *cp);
        } catch (const std::exception& e) {
            w.reportError(morvane::exceptionMessage(e));
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    morvane::useProgramStyle();
    // Qt's own texts in Japanese, and no settings file of Qt's making.
    const morvane::Session session;
    app.setWindowIcon(morvane::programIcon());
    std::unique_ptr<morvane::TF_main> F_main;
    try {
        morvane::MainOptions options;
        std::vector<std::u16string> utf16;
        for (const QString& a : QCoreApplication::arguments().mid(1))
            utf16.push_back(a.toStdU16String());
        options.arguments = morvane::platform::programArguments(argc, argv, utf16);
        // The window's place and column widths, in the user's own store.
        options.settings = morvane::SettingsStore::user();
        F_main = std::make_unique<morvane::TF_main>(std::move(options));
        F_main->showAsLeft();
        if (const QString to = qEnvironmentVariable("MORVANE_VIEWS_TO"); !to.isEmpty())
            writeViewsWhenDone(*F_main, to);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromStdU16String(morvane::kApplicationErrorTitle),
                              morvane::errorReportText(morvane::exceptionMessage(e)),
                              QMessageBox::Ok);
        return 1;
    }
    const int rc = app.exec();
    // A batch stopped by the closing leaves its file at the next piece it reads; one
    // waiting for a slow disk or network is not waited for.
    if (!morvane::BatchWorker::waitForAll(1000)) {
        // A file is still being read: end now rather than wait for it.
        F_main.reset();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
