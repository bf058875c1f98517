// The program entry: the main window, then the message loop.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/batch.hpp"
#include "app/error_report.hpp"
#include "app/main.hpp"
#include "app/session.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/morvane.svg")));
    const morvane::Session session;
    std::unique_ptr<morvane::TF_main> F_main;
    try {
        morvane::MainOptions options;
#ifdef _WIN32
        const QStringList args = QCoreApplication::arguments();
        for (qsizetype i = 1; i < args.size(); ++i)
            options.arguments.push_back(morvane::platform::pathFromText(args[i].toStdU16String()));
#else
        // The bytes exactly as given; Qt has already taken out its own options.
        for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
#endif
        F_main = std::make_unique<morvane::TF_main>(std::move(options));
        F_main->showCentred();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromStdU16String(morvane::kApplicationErrorTitle),
                              morvane::errorReportText(morvane::exceptionMessage(e)),
                              QMessageBox::Ok);
        return 1;
    }
    const int rc = app.exec();
    if (morvane::BatchWorker::anyRunning()) {
        // A file is still being read: end now rather than wait for it.
        F_main.reset();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
