// Every message box and file dialog of the program goes through here, so tests can answer them.
#pragma once

#include <QString>
#include <QStringList>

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
    // Full paths in the dialog's order; empty when cancelled.
    virtual QStringList openFiles(QWidget* parent, const QString& title,
                                  const QStringList& filters);
    // A full path, or empty when cancelled. Replaces an existing file without asking.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& defaultSuffix);
};

// Qt's own file list calls a folder "Folder" and writes dates in the system's locale:
// the dialog's list shows both as a Japanese Windows does.
void useJapaneseFileList(QFileDialog& dialog);

}  // namespace morvane
