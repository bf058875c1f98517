// Moving the frameless window by its title strip, and dropping files on it.
#include <QDropEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>

#include <QLabel>
#include <QToolButton>
#include "app/batch_worker.hpp"
#include "gui_support.hpp"

namespace morvane::test {
namespace {

void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Counts the moves the window asks the system for.
int* countMoves(TF_main& w) {
    auto moves = std::make_shared<int>(0);
    w.systemMove = [moves](TF_main&) {
        ++*moves;
        return true;
    };
    return moves.get();
}

TEST(TitleDrag, OnePressStartsAtMostOneMoveAndOnlyWithTheLeftButtonAfterTheMouseMoved) {
    Harness h;
    TF_main& w = h.startWithList();
    const int* moves = countMoves(w);
    w.Panel1MouseMove(Qt::LeftButton, 120, 12);  // no press yet
    EXPECT_EQ(*moves, 0);

    w.Panel1MouseDown(Qt::RightButton, 100, 10);  // a right press arms the move ...
    w.Panel1MouseMove(Qt::RightButton, 120, 12);  // ... but moving with it does nothing
    EXPECT_EQ(*moves, 0);
    w.Panel1MouseMove(Qt::LeftButton, 100, 10);  // the press point itself does nothing
    EXPECT_EQ(*moves, 0);

    w.Panel1MouseMove(Qt::LeftButton, 100, 11);
    EXPECT_EQ(*moves, 1);
    w.Panel1MouseMove(Qt::LeftButton, 130, 20);
    EXPECT_EQ(*moves, 1) << "one press, one move";

    w.Panel1MouseDown(Qt::LeftButton, 5, 6);
    w.Panel1MouseMove(Qt::LeftButton, 40, 6);
    EXPECT_EQ(*moves, 2);
}

TEST(TitleDrag, PressesOnTheCaptionReachTheStripButNotThoseOnThePictureOrTheButtons) {
    Harness h;
    TF_main& w = h.startWithList();
    const int* moves = countMoves(w);
    w.show();
    auto moveOnStrip = [&](QPoint at) {
        mouse(w.titleStrip(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    };
    mouse(w.logo(), QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    moveOnStrip({200, 12});
    EXPECT_EQ(*moves, 0);
    mouse(w.versionButton(), QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    mouse(w.versionButton(), QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, Qt::NoButton);
    moveOnStrip({200, 12});
    EXPECT_EQ(*moves, 0);
    // The caption text is drawn over the strip at x 60.
    QWidget* atCaption = w.titleStrip()->childAt(80, 15);
    mouse(atCaption ? atCaption : w.titleStrip(), QEvent::MouseButtonPress, {80, 15},
          Qt::LeftButton, Qt::LeftButton);
    moveOnStrip({80, 15});  // where it was pressed: not yet
    EXPECT_EQ(*moves, 0);
    moveOnStrip({81, 15});
    EXPECT_EQ(*moves, 1);
}

TEST(TitleDrag, WithoutASystemMoveTheWindowFollowsTheMouseUntilRelease) {
    Harness h;
    TF_main& w = h.startWithList();
    w.systemMove = [](TF_main&) { return false; };
    w.show();
    w.move(100, 100);
    const QPoint start = w.pos();
    mouse(w.titleStrip(), QEvent::MouseButtonPress, {200, 10}, Qt::LeftButton, Qt::LeftButton);
    // The press point stays under the mouse: global positions are what count.
    auto moveTo = [&](QPoint global, Qt::MouseButtons held) {
        const QPoint local = w.titleStrip()->mapFromGlobal(global);
        QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w.titleStrip(), &e);
    };
    const QPoint pressGlobal = start + QPoint(200, 10);
    moveTo(pressGlobal + QPoint(30, 40), Qt::LeftButton);
    EXPECT_EQ(w.pos(), start + QPoint(30, 40));
    moveTo(pressGlobal + QPoint(-20, 5), Qt::LeftButton);
    EXPECT_EQ(w.pos(), start + QPoint(-20, 5));
    mouse(w.titleStrip(), QEvent::MouseButtonRelease,
          w.titleStrip()->mapFromGlobal(pressGlobal + QPoint(-20, 5)), Qt::LeftButton,
          Qt::NoButton);
    const QPoint released = w.pos();
    moveTo(pressGlobal + QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(w.pos(), released);
}

// Sends a drag over the window and, when accepted, the drop; true when the drop was taken.
bool dropOn(TF_main& w, const std::vector<std::filesystem::path>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& p : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p.string())));
    mime.setUrls(urls);
    const QPointF at(300, 150);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    return drop.isAccepted();
}

TEST(Drop, FilesAndFoldersRunABatchFoldersAsTheirIllustratorFilesSortedByPath) {
    Harness h;
    TF_main& w = h.startWithList();
    w.show();
    TempDir d;
    std::filesystem::create_directories(d.path() / "b" / "deep");
    const std::string eps = readAll(guiData("ai8.eps"));
    writeAll(d.path() / "b" / "deep" / "Z.EPS", eps);
    writeAll(d.path() / "b" / "a.Ai", eps);
    writeAll(d.path() / "b" / "c.eps", eps);
    writeAll(d.path() / "b" / "notes.txt", "x");
    writeAll(d.path() / "b" / "eps", "x");  // a name, not an extension

    ASSERT_TRUE(dropOn(w, {guiData("ai10.eps"), d.path() / "b"}));
    ASSERT_TRUE(w.batchRunning());
    EXPECT_FALSE(dropOn(w, {guiData("cs6.ai")})) << "refused while a batch runs";
    w.waitForBatch();
    EXPECT_EQ(column(w.simpleView(), 0),
              (std::vector<std::u16string>{u"ファイル名", u"ai10.eps", u"a.Ai", u"c.eps", u"Z.EPS",
                                           u""}));
    EXPECT_EQ(w.simpleView().cell(1, 2), u"Illustrator 8") << "converted like any batch";
    // A folder with nothing to inspect says so.
    TempDir empty;
    EXPECT_TRUE(h.dialogs.boxes.empty());
    EXPECT_TRUE(dropOn(w, {empty.path()}));
    EXPECT_FALSE(w.batchRunning());
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].text,
              QStringLiteral("対象のファイル (.ai / .eps) が見つかりません。"));
}

}  // namespace
}  // namespace morvane::test
