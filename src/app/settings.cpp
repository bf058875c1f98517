#include "app/settings.hpp"

#include "platform/platform.hpp"

namespace morvane {

std::shared_ptr<SettingsStore> SettingsStore::user() {
    // The native format is the registry on Windows and an ini file in the user's
    // configuration folder elsewhere. Session moves only the ini format's folders.
    return std::shared_ptr<SettingsStore>(new SettingsStore(
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                    QStringLiteral("Morvane"), QStringLiteral("Morvane"))));
}

SettingsStore::SettingsStore(const QString& iniFile)
    : SettingsStore(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {
    // Only the user's own values: nothing of the system's is read.
    settings_->setFallbacksEnabled(false);
}

}  // namespace morvane
