// The toolbar: captions and actions follow the active page; clear; export; hover colours.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "app/grid.hpp"
#include "gui_support.hpp"

namespace morvane::test {
namespace {

QStringList captions(TF_main& w) {
    return {w.openOrSaveButton()->text(), w.clearOrInsertButton()->text(),
            w.exportOrDeleteButton()->text()};
}

const QStringList kViewCaptions{QStringLiteral("ファイル選択"), QStringLiteral("表示クリア"),
                                QStringLiteral("CSV出力")};
const QStringList kListCaptions{QStringLiteral("保存"), QStringLiteral("行挿入"),
                                QStringLiteral("行削除")};

TEST(Toolbar, CaptionsFollowThePage) {
    Harness h;
    TF_main& w = h.startWithList();
    EXPECT_EQ(captions(w), kViewCaptions);
    w.pages()->setCurrentWidget(w.listPage());
    EXPECT_EQ(captions(w), kListCaptions);
    w.pages()->setCurrentWidget(w.detailPage());
    EXPECT_EQ(captions(w), kViewCaptions);
    // Hiding the list's tab while it is shown moves to the detail view; the captions follow.
    w.pages()->setCurrentWidget(w.listPage());
    w.setListTabVisible(false);
    EXPECT_EQ(w.pages()->currentWidget(), w.detailPage());
    EXPECT_EQ(captions(w), kViewCaptions);
}

TEST(Toolbar, ButtonsActOnTheListOnlyOnItsPage) {
    Harness h;
    TF_main& w = h.startWithList({guiData("ai8.eps")});
    w.show();
    // On the list's page: save, insert, delete, and the views stay as they are.
    w.pages()->setCurrentWidget(w.listPage());
    w.clearOrInsertButton()->click();
    EXPECT_EQ(w.conversionList().rowCount(), 3);
    EXPECT_EQ(w.simpleView().rowCount(), 3);
    h.dialogs.okAnswer = true;
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(w.conversionList().rowCount(), 2);
    EXPECT_EQ(h.dialogs.of("question").size(), 1u);
    w.openOrSaveButton()->click();
    EXPECT_EQ(h.dialogs.opened, 0);
    EXPECT_EQ(h.dialogs.of("information").size(), 1u);
    EXPECT_EQ(h.dialogs.saveTitle, QString());
    // Back on a view's page the same buttons clear and export.
    w.pages()->setCurrentWidget(w.detailPage());
    w.clearOrInsertButton()->click();
    EXPECT_EQ(w.simpleView().rowCount(), 2);
    EXPECT_EQ(w.conversionList().rowCount(), 2);
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(h.dialogs.saveTitle, QStringLiteral("保存"));
    EXPECT_EQ(h.dialogs.saveFilters, (QStringList{QStringLiteral("CSV ファイル (*.csv)"),
                                                  QStringLiteral("全てのファイル (*)")}));
}

TEST(Toolbar, ClearEmptiesBothViewsDownToTheirEmptyRow) {
    Harness h;
    TF_main& w = h.startWithList();
    // Typed text in the empty row goes too.
    w.simpleGrid()->model()->setData(w.simpleGrid()->model()->index(0, 1), QStringLiteral("typed"),
                                     Qt::EditRole);
    EXPECT_EQ(w.simpleView().cell(1, 1), u"typed");
    w.clearOrInsertButton()->click();
    EXPECT_EQ(w.simpleView().cell(1, 1), u"");
    EXPECT_EQ(w.simpleView().rowCount(), 2);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.runBatch({guiData("ai8.eps"), guiData("ai10.eps"), guiData("cs6.ai")}));
        w.waitForBatch();
    }
    ASSERT_EQ(w.detailView().rowCount(), 8);
    w.clearOrInsertButton()->click();
    for (Table* t : {&w.simpleView(), &w.detailView()}) {
        EXPECT_EQ(t->rowCount(), 2);
        for (const auto& cell : t->row(1)) EXPECT_EQ(cell, u"");
    }
    EXPECT_EQ(w.simpleView().cell(0, 0), u"ファイル名") << "headings stay";
    EXPECT_EQ(w.simpleGrid()->columnWidth(0), 350) << "widths stay";
    EXPECT_EQ(w.conversionList().cell(0, 1), u"8.0.0") << "the list stays";
    // The next result lands in row 1.
    w.runBatch({guiData("ai10.eps")});
    w.waitForBatch();
    EXPECT_EQ(w.detailView().cell(0, 1), u"ai10.eps");
}

TEST(Toolbar, ExportWritesTheViewOfTheActivePage) {
    Harness h;
    TF_main& w = h.startWithList({guiData("ai8.eps")});
    TempDir out;
    const auto simple = out.path() / "simple.csv";
    const auto detail = out.path() / "detail.csv";

    h.dialogs.saveAnswer = path(simple);
    w.exportOrDeleteButton()->click();
    h.dialogs.saveAnswer = path(detail);
    w.pages()->setCurrentWidget(w.detailPage());
    w.exportOrDeleteButton()->click();

    const std::string s = readAll(simple);
    const std::string d = readAll(detail);
    EXPECT_NE(s.find("\r\nai8.eps,\"Illustrator 8\",\"Adobe Illustrator(R) 8.0\"\r\n,,\r\n"),
              std::string::npos)
        << s;
    EXPECT_NE(d.find("\r\nai8.eps,,8.0.0,\"Adobe Illustrator(R) 8.0\",0\r\n,,,,\r\n"),
              std::string::npos)
        << d;
    // Headings first: three fields in the simple view, five in the detail view.
    EXPECT_NE(d.substr(0, d.find("\r\n")).find(",xmp:CreatorTool,AI8_CreatorVersion,Creator,"),
              std::string::npos);
    EXPECT_EQ(std::count(s.begin(), s.begin() + static_cast<long>(s.find("\r\n")), ','), 2);
    EXPECT_TRUE(h.dialogs.boxes.empty()) << "nothing is shown after an export";

    // Cancelling writes nothing.
    h.dialogs.saveAnswer.clear();
    std::filesystem::remove(detail);
    w.exportOrDeleteButton()->click();
    EXPECT_FALSE(std::filesystem::exists(detail));
}

TEST(Toolbar, ExportFailureGoesToTheErrorReport) {
    Harness h;
    TF_main& w = h.startWithList();
    TempDir out;
    h.dialogs.saveAnswer = path(out.path() / "no" / "such" / "folder.csv");
    w.exportOrDeleteButton()->click();
    ASSERT_EQ(h.dialogs.of("critical").size(), 1u);
    EXPECT_EQ(h.dialogs.of("critical")[0].title, QStringLiteral("Morvane"));
}

TEST(Frame, TitleButtonsTurnRedUnderTheMouse) {
    Harness h;
    TF_main& w = h.startWithList();
    for (QToolButton* b : {w.closeButton(), w.versionButton(), w.minimizeButton()}) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(b, &enter);
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(Qt::red))
            << b->text().toStdString();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }
    EXPECT_EQ(w.versionButton()->text(), QStringLiteral("ver"));
    EXPECT_EQ(w.minimizeButton()->text(), QStringLiteral("－"));
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("×"));
}

TEST(Frame, VersionButtonCallsTheAboutBoxAndCloseEndsTheWindow) {
    Harness h;
    TF_main& w = h.startWithList();
    int shown = 0;
    w.showAbout = [&](TF_main& main) {
        EXPECT_EQ(&main, &w);
        ++shown;
    };
    w.versionButton()->click();
    EXPECT_EQ(shown, 1);
    w.show();
    w.closeButton()->click();
    EXPECT_FALSE(w.isVisible());
}

// White labels on a light tab were the native Windows style's look: every shown tab, the
// current one too, must hold pixels far lighter and far darker than each other.
TEST(Frame, TabLabelsStandOutFromTheirTabs) {
    Harness h;
    TF_main& w = h.startWithList();
    QTabBar* bar = w.pages()->tabBar();
    const QImage shot = bar->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        const QRect inside = bar->tabRect(i).adjusted(4, 4, -4, -4);
        int darkest = 255, lightest = 0;
        for (int y = qRound(inside.top() * dpr); y <= qRound(inside.bottom() * dpr); ++y)
            for (int x = qRound(inside.left() * dpr); x <= qRound(inside.right() * dpr); ++x) {
                const int g = qGray(shot.pixel(x, y));
                darkest = std::min(darkest, g);
                lightest = std::max(lightest, g);
            }
        EXPECT_GT(lightest - darkest, 120) << bar->tabText(i).toStdString();
    }
}

TEST(Frame, LabelBesideTheCheckBoxDoesNothing) {
    Harness h;
    TF_main& w = h.startWithList();
    EXPECT_EQ(w.sendToLabel()->text(), QStringLiteral("右クリックメニュー「送る」へ登録"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                      w.sendToLabel()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w.sendToLabel(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        w.sendToLabel()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w.sendToLabel(), &release);
    EXPECT_FALSE(w.sendToBox()->isChecked());
    EXPECT_EQ(h.sendToCalls, std::vector<std::string>{"exists"});
}

}  // namespace
}  // namespace morvane::test
