// The window for real batches: it grows and remembers its place, a cell keeps what was
// found until the user means to edit it, the keyboard reaches everything, a row tells
// where its file is, and a long batch can be stopped.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QTabWidget>
#include <QToolButton>

#include "app/grid.hpp"
#include "app/progress_window.hpp"
#include "gui_support.hpp"

// Qt's own entry for a key press as the system delivers it, shortcuts first (QtTest uses
// it; the Windows build has no QtTest).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace morvane::test {
namespace {

void key(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = {}) {
    if (qt_sendShortcutOverrideEvent(target, 0, k, mods, text)) return;
    QKeyEvent down(QEvent::KeyPress, k, mods, text);
    QKeyEvent up(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Typing on a found value edits it and shows it edited; Esc gives the value back.
TEST(Cells, EscRestoresTheFoundValueAndTypedValuesLookTyped) {
    Harness h;
    TF_main& w = h.startWithList({guiData("ai8.eps")});
    w.show();
    QApplication::setActiveWindow(&w);
    StringGrid* g = w.simpleGrid();
    const QModelIndex cell = g->model()->index(0, 2);
    g->setFocus();
    g->setCurrentIndex(cell);
    const std::u16string found = w.simpleView().cell(2, 1);

    key(g, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "typing starts editing";
    EXPECT_EQ(w.simpleView().cell(2, 1), u"X");
    EXPECT_TRUE(g->tableModel()->edited(2, 1));
    key(editor, Qt::Key_Escape);
    EXPECT_EQ(w.simpleView().cell(2, 1), found);
    EXPECT_FALSE(g->tableModel()->edited(2, 1));
    EXPECT_FALSE(cell.data(Qt::ForegroundRole).value<QColor>().isValid());

    // F2 edits too; a value kept is drawn in the edited colour, and the export writes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    key(g, Qt::Key_F2);
    editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    key(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits on its next turn
    EXPECT_EQ(w.simpleView().cell(2, 1), u"typed");
    EXPECT_TRUE(cell.data(Qt::ForegroundRole).value<QColor>().isValid());
    EXPECT_FALSE(g->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>().isValid());
    // 表示クリア forgets it.
    w.clearOrInsertButton()->click();
    EXPECT_FALSE(g->tableModel()->edited(2, 1));
}

TEST(Window, GrowsFromTodaysSizeAndDoubleClickOnTheTitleMaximises) {
    Harness h;
    TF_main& w = h.startWithList();
    w.showAsLeft();
    EXPECT_EQ(w.size(), QSize(750, 310)) << "nothing kept yet: today's size";
    EXPECT_EQ(w.minimumSize(), QSize(750, 310));
    EXPECT_NE(w.sizeGrip(), nullptr);
    EXPECT_TRUE(w.sizeGrip()->isVisible());

    // The right edge follows the mouse where the system cannot resize; never below the least.
    QWidget* right = w.childAt(w.width() - 1, 150);
    ASSERT_NE(right, nullptr);
    const int before = w.width();
    mouse(right, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(41, 1), QPointF(right->mapToGlobal(QPoint(41, 1))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(right, &move);
    mouse(right, QEvent::MouseButtonRelease, {41, 1}, Qt::NoButton);
    EXPECT_EQ(w.width(), before + 40);
    EXPECT_GT(w.simpleGrid()->width(), 744) << "the grids take the space";

    mouse(w.titleStrip(), QEvent::MouseButtonDblClick, {200, 10}, Qt::LeftButton);
    EXPECT_TRUE(w.isMaximized());
    mouse(w.titleStrip(), QEvent::MouseButtonDblClick, {200, 10}, Qt::LeftButton);
    EXPECT_FALSE(w.isMaximized());
}

// Size, place and column widths come back at the next start, with the same store; a
// place on no screen gives way to the centre.
TEST(Window, SizePlaceAndColumnWidthsAreRemembered) {
    TempDir store;
    const QString file = path(store.path() / "settings.ini");
    auto start = [&](Harness& h) {
        h.writeList("Raw,Name\r\n");
        MainOptions o = h.options();
        o.settings = std::make_shared<SettingsStore>(file);
        h.window = std::make_unique<TF_main>(o);
        h.window->showAsLeft();
        return h.window.get();
    };
    {
        Harness h;
        TF_main* w = start(h);
        w->setGeometry(5, 40, 780, 420);
        w->simpleGrid()->horizontalHeader()->resizeSection(0, 123);
        w->checkGrid()->horizontalHeader()->resizeSection(1, 77);
        w->close();
    }
    {
        Harness h;
        TF_main* w = start(h);
        EXPECT_EQ(w->geometry(), QRect(5, 40, 780, 420));
        EXPECT_EQ(w->simpleGrid()->columnWidth(0), 123);
        EXPECT_EQ(w->simpleGrid()->columnWidth(1), 200) << "the others as they were";
        EXPECT_EQ(w->checkGrid()->columnWidth(1), 77);
        w->showMaximized();
        w->close();
    }
    {
        Harness h;
        TF_main* w = start(h);
        EXPECT_TRUE(w->isMaximized());
        w->showNormal();
        EXPECT_EQ(w->size(), QSize(780, 420)) << "the size it had before it was maximised";
    }
    SettingsStore(file).set(kWindowPlace, QRect(9000, 9000, 800, 400));
    SettingsStore(file).set(kWindowMaximised, false);
    Harness h;
    TF_main* w = start(h);
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->geometry())) << "centred instead";
}

TEST(Window, ARowsMenuShowsItsFolderAndCopiesItsPath) {
    Harness h;
    TF_main& w = h.startWithList({guiData("ai8.eps"), guiData("ai10.eps")});
    QAbstractItemModel* m = w.detailGrid()->model();
    auto menu = w.rowMenu(w.detailGrid(), m->index(1, 3));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("フォルダーを開く"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("パスをコピー"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(h.foldersShown, std::vector<platform::Path>{guiData("ai10.eps")});
    menu->actions()[1]->trigger();
    // Full paths, in the system's own form.
    auto full = [](const char* name) { return path(std::filesystem::absolute(guiData(name))); };
    EXPECT_EQ(QGuiApplication::clipboard()->text(), full("ai10.eps"));
    // With both rows selected, both paths, in the views' order.
    w.detailGrid()->selectAll();
    w.rowMenu(w.detailGrid(), m->index(1, 0))->actions()[1]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), full("ai8.eps") + u'\n' + full("ai10.eps"));
    EXPECT_FALSE(w.rowMenu(w.detailGrid(), m->index(2, 0))) << "the empty row has no file";
}

TEST(Window, TheKeyboardReachesTheToolbarAndItsShortcuts) {
    Harness h;
    TF_main& w = h.startWithList({guiData("ai8.eps")});
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(w.openOrSaveButton()->toolTip(), QStringLiteral("ファイル選択 (Ctrl+O)"));
    EXPECT_EQ(w.exportOrDeleteButton()->toolTip(), QStringLiteral("CSV出力 (Ctrl+E)"));

    w.simpleGrid()->setFocus();
    for (int i = 0; i < 12 && QApplication::focusWidget() != w.openOrSaveButton(); ++i)
        key(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.openOrSaveButton()) << "Tab reaches the toolbar";
    key(w.openOrSaveButton(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(h.dialogs.opened, 1);

    key(w.simpleGrid(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(h.dialogs.opened, 2);
    key(w.simpleGrid(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(h.dialogs.saves, 1);
    key(w.simpleGrid(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(h.dialogs.of("information").empty()) << "saving is the list page's";

    // Ctrl+Tab goes round the tabs shown.
    std::vector<QWidget*> seen;
    for (int i = 0; i < 4; ++i) {
        key(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        seen.push_back(w.pages()->currentWidget());
    }
    EXPECT_EQ(seen,
              (std::vector<QWidget*>{w.detailPage(), w.checkPage(), w.listPage(), w.simplePage()}));
    w.pages()->setCurrentWidget(w.listPage());
    EXPECT_EQ(w.openOrSaveButton()->toolTip(), QStringLiteral("保存 (Ctrl+S)"));
    key(w.listGrid(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(h.dialogs.of("information").size(), 1u);
    key(w.listGrid(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(h.dialogs.opened, 2) << "no file selection on the list's page";

    key(w.listGrid(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

// 中止 (or Esc on the progress window): the rows already inspected stay and are converted,
// and the rest of the batch is not started.
TEST(Batch, StopKeepsTheRowsInspectedAndStartsNoMore) {
    TempDir d;
    const auto big = d.path() / "big.eps";
    writeAll(big, "%!PS-Adobe-3.0\n");
    std::filesystem::resize_file(big, std::uintmax_t{1} << 32);  // sparse: slow to read only
    Harness h;
    TF_main& w = h.startWithList();
    w.show();
    ASSERT_TRUE(w.runBatch({guiData("ai8.eps"), big, guiData("ai10.eps")}));
    QPointer<TF_Progress> progress = w.progressWindow();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->stopButton()->text(), QStringLiteral("中止"));
    EXPECT_EQ(progress->size(), QSize(242, 76));
    QElapsedTimer waited;
    waited.start();
    while (w.batchRunning() && w.simpleView().rowCount() < 3 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    key(progress, Qt::Key_Escape);
    EXPECT_FALSE(progress->stopButton()->isEnabled());
    w.waitForBatch();

    EXPECT_TRUE(progress.isNull());
    EXPECT_EQ(column(w.simpleView(), 0),
              (std::vector<std::u16string>{u"ファイル名", u"ai8.eps", u""}));
    EXPECT_EQ(w.simpleView().cell(1, 1), u"Illustrator 8") << "converted";
    EXPECT_EQ(column(w.checkView(), 0), column(w.simpleView(), 0));
    EXPECT_TRUE(h.dialogs.boxes.empty()) << "a stop is no failure";
    EXPECT_TRUE(w.openOrSaveButton()->isEnabled());
}

}  // namespace
}  // namespace morvane::test
