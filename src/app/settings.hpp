// What the program remembers between runs: the window's place and size, the views' column
// widths, the newest Illustrator format the shop opens. Kept by QSettings in the user's own place
// (platform::settingsLocation): on Windows the registry under HKEY_CURRENT_USER\Software\Morvane,
// elsewhere the user's configuration folder (~/.config/Morvane/Morvane.conf); never beside the
// executable.
#pragma once

#include <QRect>
#include <QSettings>
#include <QString>
#include <memory>

namespace morvane {

// One remembered setting: its key and the value it has until one was kept.
template <class T>
struct Setting {
    const char* key;
    T fallback;
};

// Every setting, one line each.
inline const Setting<QRect> kWindowPlace{"window/place", QRect()};  // while not maximised
inline const Setting<bool> kWindowMaximised{"window/maximised", false};
// Column widths as "350,200,160"; a view that gains columns keeps those it had.
inline const Setting<QString> kSimpleWidths{"columns/simple", QString()};
inline const Setting<QString> kDetailWidths{"columns/detail", QString()};
inline const Setting<QString> kCheckWidths{"columns/check", QString()};
// 開ける形式, by its name in the version table; until one is kept, the check's own default.
inline const Setting<QString> kCheckOpens{"check/opens", QString()};

class SettingsStore {
public:
    // The user's own store.
    static std::shared_ptr<SettingsStore> user();
    // A store in an ini file of its own (tests, benchmarks).
    explicit SettingsStore(const QString& iniFile);

    template <class T>
    T get(const Setting<T>& s) const {
        const QVariant v = settings_->value(QString::fromLatin1(s.key));
        return v.isValid() && v.canConvert<T>() ? v.value<T>() : s.fallback;
    }
    template <class T>
    void set(const Setting<T>& s, const T& value) {
        settings_->setValue(QString::fromLatin1(s.key), value);
    }
    // Written through now (it is also written when the store goes).
    void save() { settings_->sync(); }
    // Where the store lives: a file, or a registry key.
    QString location() const { return settings_->fileName(); }

private:
    explicit SettingsStore(std::unique_ptr<QSettings> settings);
    std::unique_ptr<QSettings> settings_;
};

}  // namespace morvane
