#include "app/dialogs.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <algorithm>

#include "platform/platform.hpp"

namespace morvane {

namespace {
// The program's texts break lines with a lone CR, as the Windows boxes show them.
QString shown(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}
// The file list's type and date columns, as Explorer words them.
class JapaneseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 2 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3)
            return QLocale(QLocale::Japanese, QLocale::Japan)
                .toString(files->lastModified(source), QLocale::ShortFormat);
        const QFileInfo info = files->fileInfo(source);
        if (info.isDir()) return QStringLiteral("ファイル フォルダー");
        const QString suffix = info.suffix().toUpper();
        return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix + QStringLiteral(" ファイル");
    }
};

}  // namespace

namespace {
const QString kQtOrganization = QStringLiteral("QtProject");
}  // namespace

QtSettingsKept::QtSettingsKept() {
    const QSettings qt(QSettings::UserScope, kQtOrganization);
    for (const QString& key : qt.allKeys()) before_.insert(key, qt.value(key));
}

QtSettingsKept::~QtSettingsKept() {
    QString file;
    {
        QSettings qt(QSettings::UserScope, kQtOrganization);
        qt.clear();
        for (auto it = before_.cbegin(); it != before_.cend(); ++it)
            qt.setValue(it.key(), it.value());
        qt.sync();
        file = qt.fileName();
    }
    if (!before_.isEmpty()) return;
    // Nothing was there: no empty file or key stays either.
    if (QFileInfo(file).isFile()) QFile::remove(file);
    platform::removeEmptyUserKey(u"Software\\QtProject");
}

void useJapaneseFileList(QFileDialog& dialog) {
    dialog.setProxyModel(new JapaneseFileList(&dialog));
}

void Dialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, shown(text), QMessageBox::Ok);
}

bool Dialogs::warningOkCancel(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::warning(parent, title, shown(text), QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Ok) == QMessageBox::Ok;
}

void Dialogs::critical(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, shown(text), QMessageBox::Ok);
}

void Dialogs::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, shown(text), QMessageBox::Ok, parent);
    box.exec();
}

bool Dialogs::question(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::warning(parent, title, shown(text), QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void Dialogs::warningList(QWidget* parent, const QString& title, const QString& summary,
                          const QStringList& items) {
    QDialog box(parent);
    box.setWindowTitle(title);
    auto* icon = new QLabel(&box);
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    auto* text = new QLabel(shown(summary), &box);
    auto* list = new QPlainTextEdit(items.join(u'\n'), &box);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    // As wide as the longest line (of the first thousand) where the screen allows.
    int widest = 0;
    for (const QString& item : items.mid(0, 1000))
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(item));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() * 4 / 5 : 800;
    list->setMinimumSize(std::clamp(widest + 40, 360, std::max(most, 360)), 120);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* grid = new QGridLayout(&box);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(text, 0, 1);
    grid->addWidget(list, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    box.exec();
}

QStringList Dialogs::openFiles(QWidget* parent, const QString& title, const QStringList& filters) {
    const QtSettingsKept kept;
    QFileDialog d(parent, title);
    useJapaneseFileList(d);
    d.setFileMode(QFileDialog::ExistingFiles);
    d.setNameFilters(filters);
    d.setDefaultSuffix(QStringLiteral("ai"));
    if (d.exec() != QDialog::Accepted) return {};
    return d.selectedFiles();
}

QString Dialogs::saveFile(QWidget* parent, const QString& title, const QStringList& filters,
                          const QString& suggested) {
    const QtSettingsKept kept;
    QFileDialog d(parent, title);
    useJapaneseFileList(d);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The question comes from the caller, in the program's words, with either dialog.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    d.setNameFilters(filters);
    d.setDefaultSuffix(QStringLiteral("csv"));
    // The folder apart from the name: the system's dialog takes a name only.
    const QFileInfo at(suggested);
    if (!suggested.isEmpty() && !at.isRelative()) d.setDirectory(at.absolutePath());
    if (!suggested.isEmpty()) d.selectFile(at.fileName());
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().constFirst();
}

}  // namespace morvane
