// The CSV export: where its dialog opens, the question before a file is replaced, the
// files it never replaces, and the rows in the order shown.
#include <QCheckBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QToolButton>

#include "app/grid.hpp"
#include "gui_support.hpp"

namespace morvane::test {
namespace {

// A job folder of copies: 入稿 0427/{b.eps, a.ai, sub/c.eps}.
struct Job {
    TempDir dir;
    std::filesystem::path folder = dir.path() / u"入稿 0427";
    std::vector<std::filesystem::path> files{folder / "b.eps", folder / "a.ai",
                                             folder / "sub" / "c.eps"};
    Job() {
        std::filesystem::create_directories(folder / "sub");
        for (const auto& [file, from] :
             {std::pair{files[0], "ai8.eps"}, std::pair{files[1], "cs6.ai"},
              std::pair{files[2], "ai10.eps"}})
            std::filesystem::copy_file(guiData(from), file);
    }
};

TEST(Export, OpensInTheFilesFolderWithANameThatSaysWhatItHolds) {
    Harness h;
    TF_main& w = h.startWithList();
    w.exportOrDeleteButton()->click();  // nothing shown yet: the page's name alone
    EXPECT_EQ(h.dialogs.saveSuggested, QStringLiteral("簡易表示.csv"));

    Job job;
    ASSERT_TRUE(w.runBatch(job.files));
    w.waitForBatch();
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(h.dialogs.saveSuggested, path(job.folder / u"入稿 0427_簡易表示.csv"));
    w.pages()->setCurrentWidget(w.checkPage());
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(h.dialogs.saveSuggested, path(job.folder / u"入稿 0427_チェック.csv"));
    EXPECT_EQ(h.dialogs.saveFilters, (QStringList{QStringLiteral("CSV ファイル (*.csv)"),
                                                  QStringLiteral("全てのファイル (*)")}));
    EXPECT_TRUE(h.dialogs.boxes.empty());
}

// An existing file is replaced only after a Yes; No opens the dialog again at that name.
TEST(Export, AsksBeforeReplacingAFile) {
    Harness h;
    TF_main& w = h.startWithList({guiData("ai8.eps")});
    TempDir out;
    const auto target = out.path() / "report.csv";
    writeAll(target, "keep");

    h.dialogs.yesAnswer = false;
    h.dialogs.saveAnswers = {path(target), QString()};  // No, then cancel
    w.exportOrDeleteButton()->click();
    ASSERT_EQ(h.dialogs.of("yesno").size(), 1u);
    EXPECT_EQ(h.dialogs.of("yesno")[0].title, QStringLiteral("名前を付けて保存の確認"));
    EXPECT_EQ(h.dialogs.of("yesno")[0].text,
              QStringLiteral("report.csv は既に存在します。\r上書きしますか?"));
    EXPECT_EQ(h.dialogs.saves, 2);
    EXPECT_EQ(h.dialogs.saveSuggested, path(target));
    EXPECT_EQ(readAll(target), "keep");

    h.dialogs.yesAnswer = true;
    h.dialogs.saveAnswers = {path(target)};
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(h.dialogs.of("yesno").size(), 2u);
    EXPECT_NE(readAll(target).find("ai8.eps"), std::string::npos);

    // A new file needs no question, and a successful export says nothing.
    h.dialogs.saveAnswers = {path(out.path() / "new.csv")};
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(h.dialogs.of("yesno").size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(out.path() / "new.csv"));
    EXPECT_EQ(h.dialogs.boxes.size(), 2u);
}

// A file the batch inspected, or the conversion list, is never replaced by the export,
// however it is named; the refusal names both by their full paths.
TEST(Export, NeverReplacesAnInspectedFileOrTheList) {
    Harness h;
    h.writeList("Raw,Name\r\n");
    Job job;
    TF_main& w = h.start(job.files);
    const std::string drawing = readAll(job.files[1]);
    const std::string list = readAll(h.listFile());
    const struct {
        std::filesystem::path chosen;
        std::filesystem::path named;
        const char* as;
    } cases[] = {
        {job.files[1], job.files[1], "調べたファイル"},
        {job.folder / "sub" / ".." / "a.ai", job.files[1], "調べたファイル"},
        {h.listFile(), h.listFile(), "変換リスト"},
    };
    for (const auto& c : cases) {
        h.dialogs.boxes.clear();
        h.dialogs.saveAnswers = {path(c.chosen)};
        w.exportOrDeleteButton()->click();
        ASSERT_EQ(h.dialogs.boxes.size(), 1u) << c.chosen;
        EXPECT_EQ(h.dialogs.boxes[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(h.dialogs.boxes[0].text.toStdString(),
                  "CSV ファイル \"" + platform::shownPath(c.chosen) + "\" は" + c.as + " \"" +
                      platform::shownPath(c.named) + "\" と同じです。何も書き込みません。");
    }
    EXPECT_EQ(readAll(job.files[1]), drawing);
    EXPECT_EQ(readAll(h.listFile()), list);
}

TEST(Export, AFailureNamesTheFileByItsFullPath) {
    Harness h;
    TF_main& w = h.startWithList();
    TempDir out;
    const auto target = out.path() / "no" / "such" / "folder.csv";
    h.dialogs.saveAnswer = path(target);
    w.exportOrDeleteButton()->click();
    ASSERT_EQ(h.dialogs.of("critical").size(), 1u);
    EXPECT_TRUE(h.dialogs.of("critical")[0].text.startsWith(QString::fromStdString(
        "CSV ファイル \"" + platform::shownPath(target) + "\" に書き込めません。")))
        << h.dialogs.of("critical")[0].text.toStdString();
}

std::vector<std::string> exportedNames(Harness& h, TF_main& w) {
    TempDir out;
    h.dialogs.saveAnswers = {path(out.path() / "x.csv")};
    w.exportOrDeleteButton()->click();
    std::vector<std::string> names;
    const std::string csv = readAll(out.path() / "x.csv");
    // The rows after the heading.
    for (std::size_t at = csv.find("\r\n") + 2; at < csv.size();) {
        const std::size_t end = csv.find("\r\n", at);
        names.push_back(csv.substr(at, csv.find(',', at) - at));
        at = end + 2;
    }
    return names;
}

// A click on a heading sorts the view (again: descending; a third time, or 表示クリア:
// file order); the empty last row stays last and the export writes the order shown.
TEST(Export, SortingByAHeadingSortsTheExport) {
    Harness h;
    Job job;
    TF_main& w = h.startWithList(job.files);
    QHeaderView* heading = w.simpleGrid()->horizontalHeader();
    using Names = std::vector<std::string>;
    const Names fileOrder{"b.eps", "a.ai", "c.eps", ""};
    EXPECT_EQ(exportedNames(h, w), fileOrder);
    emit heading->sectionClicked(0);
    EXPECT_EQ(exportedNames(h, w), (Names{"a.ai", "b.eps", "c.eps", ""}));
    EXPECT_EQ(w.simpleGrid()->model()->index(3, 0).data().toString(), QString()) << "last row last";
    emit heading->sectionClicked(0);
    EXPECT_EQ(exportedNames(h, w), (Names{"c.eps", "b.eps", "a.ai", ""}));
    EXPECT_EQ(w.simpleGrid()->model()->index(3, 0).data().toString(), QString());
    emit heading->sectionClicked(0);
    EXPECT_EQ(exportedNames(h, w), fileOrder);

    // By the saved-with version: 8.0, 10, 16.0 by their numbers, not their letters.
    emit heading->sectionClicked(2);
    EXPECT_EQ(exportedNames(h, w), (Names{"b.eps", "c.eps", "a.ai", ""}));
    // A batch while sorted puts its rows in their places, the empty row still last.
    emit heading->sectionClicked(2);
    ASSERT_TRUE(w.runBatch({dataDir() / "check" / "fonts-attributes.ai"}));  // 17.0
    w.waitForBatch();
    EXPECT_EQ(exportedNames(h, w), (Names{"fonts-attributes.ai", "a.ai", "c.eps", "b.eps", ""}));

    w.clearOrInsertButton()->click();
    EXPECT_EQ(w.simpleGrid()->sortColumn(), -1);
    ASSERT_TRUE(w.runBatch({job.files[2], job.files[0]}));
    w.waitForBatch();
    EXPECT_EQ(exportedNames(h, w), (Names{"c.eps", "b.eps", ""}));
}

// 問題のみ shows the check rows with a mark of any kind, a failing file's included; the
// export then writes those rows. A cell corrected by hand corrects its row's 注意.
TEST(Export, ProblemsOnlyShowsAndExportsTheMarkedRows) {
    Harness h;
    TempDir d;
    const auto check = [](const char* name) { return dataDir() / "check" / name; };
    TF_main& w = h.startWithList({guiData("ai8.eps"),            // no mark
                                  check("fonts-attributes.ai"),  // live text, RGB, CC
                                  d.path() / "gone.eps",         // cannot be read
                                  guiData("cs6.ai"),             // no mark
                                  check("spot-colours.ai"),      // spot colours and more
                                  check("pantry.ai"),            // format 2020 only
                                  guiData("ai10.eps")});         // missing links only
    w.pages()->setCurrentWidget(w.checkPage());
    w.show();
    EXPECT_TRUE(w.problemsOnlyBox()->isVisible());
    EXPECT_EQ(w.problemsOnlyBox()->text(), QStringLiteral("問題のみ"));
    const auto all = exportedNames(h, w);
    w.problemsOnlyBox()->setChecked(true);
    EXPECT_EQ(exportedNames(h, w),
              (std::vector<std::string>{"fonts-attributes.ai", "gone.eps", "spot-colours.ai",
                                        "pantry.ai", "ai10.eps", ""}));
    // The marks follow the cells as the user corrects them, 注意 with them.
    QAbstractItemModel* m = w.checkGrid()->model();
    const int pantry = 3;  // in the rows shown
    ASSERT_EQ(m->index(pantry, kCheckName).data().toString(), QStringLiteral("pantry.ai"));
    EXPECT_EQ(m->index(pantry, kCheckNotes).data().toString(), QStringLiteral("CS6 で開けない"));
    m->setData(m->index(pantry, kCheckFormat), QStringLiteral("CS6"));
    EXPECT_EQ(w.checkView().cell(kCheckNotes, 6), u"");
    EXPECT_EQ(m->rowCount(), 4);
    w.problemsOnlyBox()->setChecked(false);
    EXPECT_EQ(m->rowCount(), 8);
    EXPECT_EQ(exportedNames(h, w), all);
    w.pages()->setCurrentWidget(w.simplePage());
    EXPECT_FALSE(w.problemsOnlyBox()->isVisible()) << "a toggle of the チェック page";
}

}  // namespace
}  // namespace morvane::test
