// Start-up: headings, the Send To state, the list and the command-line batch, in this order.
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QTabWidget>

#include "app/grid.hpp"
#include "app/progress_window.hpp"
#include "convlist/convlist.hpp"
#include "gui_support.hpp"
#include "look/look.hpp"

namespace morvane::test {
namespace {

// Notes, for every progress window shown, whether a main window was visible then.
struct ProgressShowSpy : QObject {
    std::vector<bool> mainVisibleAtShow;
    ProgressShowSpy() { qApp->installEventFilter(this); }
    ~ProgressShowSpy() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<TF_Progress*>(o))
            mainVisibleAtShow.push_back(mainWindowVisible());
        return false;
    }
};

TEST(Startup, WithoutArgumentsTheViewsHoldTheirHeadingsAndOneEmptyRow) {
    Harness h;
    h.writeList("Raw,Name\r\nA,B\r\nC,D\r\n");
    ProgressShowSpy spy;
    TF_main& w = h.start();
    EXPECT_TRUE(h.dialogs.boxes.empty());
    EXPECT_TRUE(spy.mainVisibleAtShow.empty()) << "no batch, no progress window";
    EXPECT_EQ(w.simpleView().row(0),
              (std::vector<std::u16string>{u"ファイル名", u"作成バージョン", u"保存バージョン"}));
    EXPECT_EQ(w.detailView().row(0),
              (std::vector<std::u16string>{u"ファイル名", u"xmp:CreatorTool", u"AI8_CreatorVersion",
                                           u"Creator", u"リンクファイル"}));
    EXPECT_EQ(w.simpleView().rowCount(), 2);
    EXPECT_EQ(w.detailView().rowCount(), 2);
    EXPECT_EQ(column(w.conversionList(), 0), (std::vector<std::u16string>{u"Raw", u"A", u"C"}));
    // The grids show the table's widths, and the heading row as their fixed header.
    EXPECT_EQ(w.simpleGrid()->columnWidth(0), 350);
    EXPECT_EQ(w.detailGrid()->columnWidth(4), 70);
    EXPECT_EQ(w.listGrid()->columnWidth(1), 355);
    EXPECT_EQ(w.listGrid()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Raw"));
    EXPECT_EQ(w.listGrid()->model()->rowCount(), 2);
    EXPECT_EQ(w.pages()->currentWidget(), w.simplePage());
    EXPECT_EQ(w.title(), qs(kNormalTitle));
    EXPECT_FALSE(w.pages()->isTabVisible(w.pages()->indexOf(w.sourcePage())));
}

// Without mrv.ini the built-in list names the formats, without a word.
TEST(Startup, MissingListIsTheBuiltInOneAndTheCommandLineBatchUsesIt) {
    Harness h;
    ProgressShowSpy spy;
    TF_main& w = h.start({guiData("ai8.eps"), guiData("ai10.eps"), guiData("cs6.ai")});
    EXPECT_TRUE(h.dialogs.boxes.empty());
    EXPECT_EQ(spy.mainVisibleAtShow, std::vector<bool>{false});
    EXPECT_FALSE(w.isVisible());
    const Table builtIn = builtInList();
    ASSERT_EQ(w.conversionList().rowCount(), builtIn.rowCount());
    for (int r = 0; r < builtIn.rowCount(); ++r)
        EXPECT_EQ(w.conversionList().row(r), builtIn.row(r));
    EXPECT_EQ(w.conversionList().fixedRows(), 1);
    EXPECT_EQ(column(w.simpleView(), 2),
              (std::vector<std::u16string>{u"保存バージョン", u"Illustrator 8",
                                           u"Adobe Illustrator(R) 10", u"CS6", u""}));
    EXPECT_EQ(w.detailView().rowCount(), 5);
    EXPECT_FALSE(w.batchRunning());
    EXPECT_TRUE(w.progressWindow().isNull());
}

TEST(Startup, CommandLineRowsAreConvertedBeforeTheWindowOpens) {
    Harness h;
    TF_main& w = h.startWithList({guiData("ai8.eps"), guiData("ai10.eps")});
    EXPECT_TRUE(h.dialogs.boxes.empty());
    EXPECT_EQ(w.simpleView().row(1), (std::vector<std::u16string>{u"ai8.eps", u"Illustrator 8",
                                                                  u"Adobe Illustrator(R) 8.0"}));
    EXPECT_EQ(w.simpleView().row(2),
              (std::vector<std::u16string>{u"ai10.eps", u"10.0.0", u"Adobe Illustrator(R) 10"}));
    EXPECT_EQ(w.detailView().row(1),
              (std::vector<std::u16string>{u"ai8.eps", u"", u"8.0.0", u"Adobe Illustrator(R) 8.0",
                                           u"0"}));
    EXPECT_EQ(w.detailView().row(2)[4], u"2");
}

TEST(Startup, RegisteredSendToIsTickedAndRewrittenBeforeTheListLoads) {
    Harness h;
    h.registered = true;
    TF_main& w = h.start();
    EXPECT_TRUE(w.sendToBox()->isChecked());
    EXPECT_EQ(h.sendToCalls, (std::vector<std::string>{"exists", "write"}));
    EXPECT_TRUE(h.dialogs.boxes.empty());
    // The user's clicks register and unregister.
    w.sendToBox()->click();
    w.sendToBox()->click();
    EXPECT_EQ(h.sendToCalls, (std::vector<std::string>{"exists", "write", "remove", "write"}));
}

TEST(Startup, AFailingStepSkipsTheLaterStepsAndTheWindowStillOpens) {
    Harness h;
    auto o = h.options({guiData("ai8.eps")});
    o.sendToExists = []() -> bool { throw Error("registry unavailable"); };
    TF_main w(o);
    ASSERT_EQ(h.dialogs.boxes.size(), 1u) << "no list warning after the failure";
    EXPECT_EQ(h.dialogs.boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(h.dialogs.boxes[0].title, QStringLiteral("Morvane"));
    EXPECT_EQ(h.dialogs.boxes[0].text, QStringLiteral("registry unavailable."));
    EXPECT_EQ(w.simpleView().rowCount(), 2) << "the command-line batch did not run";
    w.showCentred();
    EXPECT_TRUE(w.isVisible());
}

TEST(Startup, AFailingCommandLineFileIsReportedBeforeTheWindowOpens) {
    Harness h;
    TempDir d;
    TF_main& w = h.startWithList({guiData("ai8.eps"), d.path() / "gone.eps", guiData("cs6.ai")});
    ASSERT_EQ(h.dialogs.of("list").size(), 1u);
    EXPECT_FALSE(h.dialogs.of("list")[0].mainVisible);
    ASSERT_EQ(h.dialogs.listItems.size(), 1);
    EXPECT_TRUE(h.dialogs.listItems[0].contains(path(d.path() / "gone.eps")));
    EXPECT_EQ(
        column(w.simpleView(), 0),
        (std::vector<std::u16string>{u"ファイル名", u"ai8.eps", u"gone.eps", u"cs6.ai", u""}));
    EXPECT_EQ(w.simpleView().cell(1, 1), u"Illustrator 8") << "converted after the failure";
}

// A folder on the command line (so through Send To too) stands for its .ai and .eps
// files, as a drop and morvane-cli expand it; one with none says so before the window opens.
TEST(Startup, FoldersOnTheCommandLineAreExpandedAsADropExpandsThem) {
    TempDir d;
    std::filesystem::create_directories(d.path() / "job" / "sub");
    const std::string eps = readAll(guiData("ai8.eps"));
    writeAll(d.path() / "job" / "sub" / "b.EPS", eps);
    writeAll(d.path() / "job" / "a.ai", eps);
    writeAll(d.path() / "job" / "notes.txt", "x");
    {
        Harness h;
        TF_main& w = h.startWithList({d.path() / "job", guiData("ai10.eps")});
        EXPECT_TRUE(h.dialogs.boxes.empty());
        std::vector<std::u16string> names;
        for (const auto& p : expandFolders({d.path() / "job", guiData("ai10.eps")}))
            names.push_back(platform::fileNameOf(platform::pathText(p)));
        names.insert(names.begin(), u"ファイル名");
        names.push_back(u"");
        EXPECT_EQ(column(w.simpleView(), 0), names);
        EXPECT_EQ(names[1], u"a.ai");
        EXPECT_EQ(w.fileRows()[2].path, d.path() / "job" / "sub" / "b.EPS");
    }
    std::filesystem::create_directories(d.path() / "empty");
    Harness h;
    TF_main& w = h.startWithList({d.path() / "empty"});
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(h.dialogs.boxes[0].text,
              QStringLiteral("対象のファイル (.ai / .eps) が見つかりません。"));
    EXPECT_FALSE(h.dialogs.boxes[0].mainVisible);
    EXPECT_EQ(w.simpleView().rowCount(), 2);
}

}  // namespace
}  // namespace morvane::test
