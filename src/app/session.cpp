#include "app/session.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

namespace morvane {

Session::Session() {
    // The interface is Japanese whatever the system's language.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    // Beside the executable for a deployed program (Windows), else where Qt keeps them.
    for (const QString& dir :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (qtbase_.load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
            translated_ = QCoreApplication::installTranslator(&qtbase_);
            break;
        }
    }
    // The file dialogs keep their history through QSettings, which cannot be turned off:
    // it goes to a folder of this session's own, removed at the end, never to the user's
    // configuration. The program's own settings name their place in full (settings.hpp).
    // Ini files, not the registry; on Unix the native format is the ini one and has its
    // own path.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    if (settings_.isValid())
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, settings_.path());
}

Session::~Session() {
    if (translated_) QCoreApplication::removeTranslator(&qtbase_);
    QLocale::setDefault(previous_);
}

}  // namespace morvane
