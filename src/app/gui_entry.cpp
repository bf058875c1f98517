// The program entry: the main window, then the message loop.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_worker.hpp"
#include "app/error_report.hpp"
#include "app/main_window.hpp"
#include "app/session.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/morvane.svg")));
    const morvane::Session session;
    std::unique_ptr<morvane::TF_main> F_main;
    try {
        morvane::MainOptions options;
        std::vector<std::u16string> utf16;
        for (const QString& a : QCoreApplication::arguments().mid(1))
            utf16.push_back(a.toStdU16String());
        options.arguments = morvane::platform::programArguments(argc, argv, utf16);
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
