// What the program sets up once it has its application object: Qt's own texts in
// Japanese (file dialogs, standard buttons), and no settings file of Qt's making.
#pragma once

#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

namespace morvane {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether Qt's Japanese texts were found and installed.
    bool translated() const { return translated_; }

private:
    QLocale previous_;
    QTemporaryDir settings_;
    QTranslator qtbase_;
    bool translated_ = false;
};

}  // namespace morvane
