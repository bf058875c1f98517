#include "app/settings.hpp"

#include "platform/platform.hpp"

namespace morvane {

std::shared_ptr<SettingsStore> SettingsStore::user() {
    // Named in full: the folders Session gives Qt's own settings are not the user's. The
    // native format reads the name as a registry key on Windows, a file elsewhere.
    return std::shared_ptr<SettingsStore>(new SettingsStore(std::make_unique<QSettings>(
        QString::fromStdU16String(platform::settingsLocation()), QSettings::NativeFormat)));
}

SettingsStore::SettingsStore(const QString& iniFile)
    : SettingsStore(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {
    // Only the user's own values: nothing of the system's is read.
    settings_->setFallbacksEnabled(false);
}

}  // namespace morvane
