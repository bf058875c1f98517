// Every message box and file dialog of the program goes through here, so tests can answer them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QFileDialog;
class QWidget;

namespace morvane {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A warning with OK.
    virtual void warning(QWidget* parent, const QString& title, const QString& text);
    // A warning with OK and Cancel; true only for OK.
    virtual bool warningOkCancel(QWidget* parent, const QString& title, const QString& text);
    // The error report: error icon, OK.
    virtual void critical(QWidget* parent, const QString& title, const QString& text);
    // A plain message with OK.
    virtual void information(QWidget* parent, const QString& title, const QString& text);
    // A question with Yes and No, No being the default; true only for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text);
    // A warning over a list that scrolls when long: the summary, then one line an item.
    virtual void warningList(QWidget* parent, const QString& title, const QString& summary,
                             const QStringList& items);
    // Full paths in the dialog's order; empty when cancelled.
    virtual QStringList openFiles(QWidget* parent, const QString& title,
                                  const QStringList& filters);
    // A full path, or empty when cancelled. Opens at `suggested` (a folder and a name); a
    // name without an extension gets .csv. Never asks about an existing file: the caller does.
    virtual QString saveFile(QWidget* parent, const QString& title, const QStringList& filters,
                             const QString& suggested);
};

// Qt's file dialog writes its history to Qt's own settings when it goes, whatever the
// program says: in the registry on Windows, where Session cannot move it. While one of these
// lives the dialogs may write; when it goes, Qt's settings are as they were before, and
// gone when there were none.
class QtSettingsKept {
public:
    QtSettingsKept();
    ~QtSettingsKept();
    QtSettingsKept(const QtSettingsKept&) = delete;
    QtSettingsKept& operator=(const QtSettingsKept&) = delete;

private:
    QVariantMap before_;
};

// Qt's own file list calls a folder "Folder" and writes dates in the system's locale:
// the dialog's list shows both as a Japanese Windows does.
void useJapaneseFileList(QFileDialog& dialog);

}  // namespace morvane
