// Helpers of the GUI tests: answered dialogs and a main window made in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs.hpp"
#include "app/main_window.hpp"
#include "app/settings.hpp"
#include "support.hpp"

namespace morvane::test {

inline bool mainWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TF_main*>(w) && w->isVisible()) return true;
    return false;
}

// Records every box and answers the file dialogs from its fields.
struct FakeDialogs : Dialogs {
    struct Box {
        QString kind;
        QString title;
        QString text;
        bool mainVisible;
    };
    std::vector<Box> boxes;
    QStringList openAnswer;
    QString saveAnswer;               // every save dialog's answer ...
    std::deque<QString> saveAnswers;  // ... after these, one a dialog
    bool okAnswer = true;
    bool yesAnswer = true;
    int opened = 0;
    int saves = 0;
    QString openTitle;
    QStringList openFilters;
    QString saveTitle;
    QStringList saveFilters;
    QString saveSuggested;
    QStringList listItems;  // the last warning list's items

    void record(const char* kind, const QString& title, const QString& text) {
        boxes.push_back({QString::fromLatin1(kind), title, text, mainWindowVisible()});
    }
    void warning(QWidget*, const QString& title, const QString& text) override {
        record("warning", title, text);
    }
    bool warningOkCancel(QWidget*, const QString& title, const QString& text) override {
        record("question", title, text);
        return okAnswer;
    }
    void critical(QWidget*, const QString& title, const QString& text) override {
        record("critical", title, text);
    }
    void information(QWidget*, const QString& title, const QString& text) override {
        record("information", title, text);
    }
    bool question(QWidget*, const QString& title, const QString& text) override {
        record("yesno", title, text);
        return yesAnswer;
    }
    void warningList(QWidget*, const QString& title, const QString& summary,
                     const QStringList& items) override {
        record("list", title, summary);
        listItems = items;
    }
    QStringList openFiles(QWidget*, const QString& title, const QStringList& filters) override {
        ++opened;
        openTitle = title;
        openFilters = filters;
        return openAnswer;
    }
    QString saveFile(QWidget*, const QString& title, const QStringList& filters,
                     const QString& suggested) override {
        ++saves;
        saveTitle = title;
        saveFilters = filters;
        saveSuggested = suggested;
        if (saveAnswers.empty()) return saveAnswer;
        const QString a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    std::vector<Box> of(const char* kind) const {
        std::vector<Box> out;
        for (const auto& b : boxes)
            if (b.kind == QLatin1String(kind)) out.push_back(b);
        return out;
    }
};

inline QString qs(const char16_t* s) { return QString::fromStdU16String(s); }
inline QString qs(const std::u16string& s) { return QString::fromStdU16String(s); }

inline std::filesystem::path guiData(const char* name) { return dataDir() / "gui" / name; }
// A path as the file dialogs answer it.
inline QString path(const std::filesystem::path& p) {
    return QString::fromStdU16String(p.u16string());
}

// A main window on a temporary mrv.ini and settings store, with recorded dialogs, Send To
// calls and folders shown.
struct Harness {
    TempDir tmp;
    FakeDialogs dialogs;
    std::vector<std::string> sendToCalls;
    std::vector<platform::Path> foldersShown;
    bool registered = false;
    std::unique_ptr<TF_main> window;

    std::filesystem::path listFile() const { return tmp.path() / "mrv.ini"; }
    std::filesystem::path settingsFile() const { return tmp.path() / "settings.ini"; }
    void writeList(std::string_view bytes) { writeAll(listFile(), bytes); }

    MainOptions options(std::vector<platform::Path> args = {}) {
        MainOptions o;
        o.dialogs = &dialogs;
        o.listFile = listFile();
        o.arguments = std::move(args);
        o.codePage = platform::codePage(1252);
        o.executableFileName = QStringLiteral("Morvane.exe");
        o.sendToExists = [this] {
            sendToCalls.push_back("exists");
            return registered;
        };
        o.sendToWrite = [this] { sendToCalls.push_back("write"); };
        o.sendToRemove = [this] { sendToCalls.push_back("remove"); };
        o.settings = std::make_shared<SettingsStore>(path(settingsFile()));
        o.showInFolder = [this](const platform::Path& p) { foldersShown.push_back(p); };
        return o;
    }
    // The same, with the system's own Send To registration.
    MainOptions realSendToOptions() {
        MainOptions o = options();
        o.sendToExists = nullptr;
        o.sendToWrite = nullptr;
        o.sendToRemove = nullptr;
        return o;
    }
    TF_main& start(std::vector<platform::Path> args = {}) {
        window = std::make_unique<TF_main>(options(std::move(args)));
        return *window;
    }
    // A started window whose list holds one entry for ai8.eps's created-with version.
    TF_main& startWithList(std::vector<platform::Path> args = {}) {
        writeList("Raw,Name\r\n8.0.0,Illustrator 8\r\n");
        return start(std::move(args));
    }
};

inline std::vector<std::u16string> column(const Table& t, int c) {
    std::vector<std::u16string> out;
    for (int r = 0; r < t.rowCount(); ++r) out.push_back(t.cell(c, r));
    return out;
}

}  // namespace morvane::test
