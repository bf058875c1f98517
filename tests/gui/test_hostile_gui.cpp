// The window with hostile files and as a Japanese user sees it: devices and pipes, a
// folder that takes no new file, Qt's own texts, the disabled toolbar, the keyboard, the
// list grid's current cell, the plain box and no settings file.
#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "app/grid.hpp"
#include "app/session.hpp"
#include "gui_support.hpp"

namespace morvane::test {
namespace {

// Answers the next modal box with `answer` after handing it to `look`.
void answerNextBox(const std::function<void(QMessageBox&)>& look) {
    QTimer::singleShot(0, [look] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            look(*box);
            box->accept();
        }
    });
}

// Qt's own texts are Japanese: the file dialogs and the standard buttons.
TEST(HostileWindow, QtsOwnTextsAreJapanese) {
    const Session session;
    ASSERT_TRUE(session.translated()) << "qtbase_ja.qm not found (qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    const QtSettingsKept kept;  // as the program's dialogs keep them
    QFileDialog dialog(nullptr, QStringLiteral("保存"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    auto* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_TRUE(lookIn && fileName);
    for (QLabel* l : {lookIn, fileName}) {
        EXPECT_FALSE(l->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
            << l->text().toStdString();
    }
    dialog.hide();
}

// The file list's type and date columns are Japanese too, whatever the system's locale.
TEST(HostileWindow, FileListTypesAndDatesAreJapanese) {
    const Session session;
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "sub");
    writeAll(dir.path() / "a.eps", "x");
    const QtSettingsKept kept;
    QFileDialog dialog(nullptr, QStringLiteral("保存"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    useJapaneseFileList(dialog);
    dialog.setDirectory(QString::fromStdString(dir.path().string()));
    dialog.show();
    auto* model = dialog.proxyModel();
    ASSERT_TRUE(model);
    const QModelIndex root =
        model->mapFromSource(static_cast<QFileSystemModel*>(model->sourceModel())
                                 ->index(QString::fromStdString(dir.path().string())));
    QMap<QString, QStringList> rows;
    for (int i = 0; i < 500 && rows.size() < 2; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int r = 0; r < model->rowCount(root); ++r)
            rows[model->index(r, 0, root).data().toString()] = {
                model->index(r, 2, root).data().toString(),
                model->index(r, 3, root).data().toString()};
    }
    ASSERT_EQ(rows.size(), 2) << "the dialog did not list the folder";
    EXPECT_EQ(rows[QStringLiteral("sub")][0], QStringLiteral("ファイル フォルダー"));
    EXPECT_EQ(rows[QStringLiteral("a.eps")][0], QStringLiteral("EPS ファイル"));
    for (const QStringList& row : rows)
        EXPECT_FALSE(row[1].contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << row[1].toStdString();
    dialog.hide();
}

QVariantMap qtSettings() {
    const QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    QVariantMap all;
    for (const QString& key : qt.allKeys()) all.insert(key, qt.value(key));
    return all;
}

// The file dialogs keep their history in Qt's own settings as they go: the session moves
// those to a folder of its own (Linux), and the dialogs put them back as they were (the
// registry on Windows, which nothing can move). The user's are never touched.
TEST(HostileWindow, FileDialogsWriteNoSettingsOfTheirOwn) {
    const QString userConf =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/QtProject.conf");
    const bool existed = QFileInfo::exists(userConf);
    const QDateTime before = QFileInfo(userConf).lastModified();
    {
        const Session session;
        // Reading Qt's settings makes their registry key: this test's own reads leave none.
        const QtSettingsKept test;
        const QString used =
            QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        EXPECT_NE(used, userConf);
        const QVariantMap kept = qtSettings();
        {
            const QtSettingsKept keep;
            QFileDialog d(nullptr, QStringLiteral("保存"));
            d.setOption(QFileDialog::DontUseNativeDialog);
            d.setDirectory(QDir::tempPath());
            d.show();
            d.hide();
        }  // the dialog writes its history as it goes
        EXPECT_EQ(qtSettings(), kept);
        if (kept.isEmpty()) {
            EXPECT_FALSE(QFileInfo(used).isFile());
        }
    }
    EXPECT_EQ(QFileInfo::exists(userConf), existed);
    if (existed) {
        EXPECT_EQ(QFileInfo(userConf).lastModified(), before);
    }
}

// The program's own settings keep their place in the user's store while the session moves
// Qt's; nothing is read or written there by the tests but this look at its name.
TEST(HostileWindow, TheProgramsSettingsStayInTheUsersStoreUnderTheSession) {
    const Session session;
    const QtSettingsKept kept;
    const QString dialogs =
        QFileInfo(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName())
            .absolutePath();
    // The store itself is not opened: on Windows that would make its registry key.
    const QString ours = QString::fromStdU16String(platform::settingsLocation());
    EXPECT_FALSE(ours.startsWith(dialogs)) << ours.toStdString();
    EXPECT_TRUE(ours.endsWith(QStringLiteral("Morvane/Morvane.conf")) ||
                ours == QStringLiteral("HKEY_CURRENT_USER\\Software\\Morvane"))
        << ours.toStdString();
}

// "保存しました。" comes in a plain box: no icon.
TEST(HostileWindow, TheSavedMessageIsAPlainBox) {
    Dialogs real;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString text;
    answerNextBox([&](QMessageBox& b) {
        icon = b.icon();
        text = b.text();
    });
    real.information(nullptr, QStringLiteral("Morvane"), QStringLiteral("保存しました。"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(text, QStringLiteral("保存しました。"));
}

// Whether any pixel of the widget is (nearly) white.
bool drawsWhite(QWidget* w) {
    const QImage img = w->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 230 && c.green() > 230 && c.blue() > 230) return true;
        }
    return false;
}

// During a batch the view buttons are disabled and look it: no white text.
TEST(HostileWindow, DisabledToolbarButtonsLookDisabled) {
    Harness h;
    TF_main& w = h.start();
    w.show();
    EXPECT_TRUE(drawsWhite(w.openOrSaveButton())) << "enabled: white text";
    h.dialogs.openAnswer = {path(guiData("cs6.ai"))};
    w.openOrSaveButton()->click();
    ASSERT_TRUE(w.batchRunning());
    // The mouse passing over and away does not bring the white back.
    w.SpeedButtonMouseEnter(w.clearOrInsertButton());
    w.SpeedButtonMouseLeave(w.clearOrInsertButton());
    for (QToolButton* b :
         {w.openOrSaveButton(), w.clearOrInsertButton(), w.exportOrDeleteButton()}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(drawsWhite(b)) << b->text().toStdString();
    }
    w.waitForBatch();
    EXPECT_TRUE(drawsWhite(w.openOrSaveButton()));
}

void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

// The Send To box is reached with Tab and toggled with Space, as any check box.
TEST(HostileWindow, SendToBoxWorksFromTheKeyboard) {
    Harness h;
    TF_main& w = h.start();
    w.show();
    QApplication::setActiveWindow(&w);
    w.simpleGrid()->setFocus();
    for (int i = 0; i < 10 && QApplication::focusWidget() != w.sendToBox(); ++i)
        press(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.sendToBox()) << "Tab never reaches the box";
    h.sendToCalls.clear();
    press(w.sendToBox(), Qt::Key_Space);
    EXPECT_TRUE(w.sendToBox()->isChecked());
    press(w.sendToBox(), Qt::Key_Space);
    EXPECT_FALSE(w.sendToBox()->isChecked());
    EXPECT_EQ(h.sendToCalls, (std::vector<std::string>{"write", "remove"}));
}

// The list grid draws its current cell the same way whatever put it there: never
// highlighted, and the highlight never left on another cell.
TEST(HostileWindow, ListGridDrawsItsCurrentCellTheSameAfterEveryAction) {
    Harness h;
    h.writeList("Raw,Name\r\nk1,v1\r\nk2,v2\r\nk3,v3\r\n");
    TF_main& w = h.start();
    w.show();
    w.pages()->setCurrentWidget(w.listPage());
    StringGrid* g = w.listGrid();
    auto cellColour = [&](const QModelIndex& i) {
        const QRect r = g->visualRect(i);
        return g->viewport()->grab().toImage().pixelColor(r.left() + 2, r.center().y());
    };
    // The selection's fill; the focus frame of a focused grid is something else.
    const QColor highlight = g->palette().color(QPalette::Active, QPalette::Highlight);
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        const QModelIndex current = g->currentIndex();
        ASSERT_TRUE(current.isValid());
        for (int r = 0; r < g->model()->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_NE(cellColour(g->model()->index(r, c)), highlight) << r << "," << c;
    };
    check("start");
    g->setCurrentCell(1, 2);
    check("selecting a cell");
    QApplication::setActiveWindow(&w);
    g->setFocus();
    press(g, Qt::Key_Down);
    check("the arrow key");
    w.clearOrInsertButton()->click();
    check("insert");
    w.exportOrDeleteButton()->click();
    check("delete");
    w.pages()->setCurrentWidget(w.simplePage());
    w.pages()->setCurrentWidget(w.listPage());
    check("coming back to the page");
}

}  // namespace
}  // namespace morvane::test
