// Batches in flight: a FIFO needs POSIX; so does a folder too deep to read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTabWidget>
#include <QToolButton>

#include "gui_support.hpp"

namespace morvane::test {
namespace {

// A FIFO. The worker refuses it without opening it (it could wait for a writer forever),
// but the window's batch runs until its end is delivered, which these tests never let
// the event loop do before they look.
struct StuckFile {
    TempDir dir;
    std::filesystem::path path = dir.path() / "stuck.eps";
    StuckFile() { EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0); }
    ~StuckFile() {
        // Let the worker go on, so it sees it was dropped and ends.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
};

TEST(Batch, WhileABatchRunsTheViewButtonsAreDisabledButListEditingIsNot) {
    StuckFile stuck;
    Harness h;
    TF_main& w = h.startWithList();
    w.show();
    h.dialogs.openAnswer = {path(stuck.path)};
    w.openOrSaveButton()->click();
    ASSERT_TRUE(w.batchRunning());
    EXPECT_FALSE(w.openOrSaveButton()->isEnabled());
    EXPECT_FALSE(w.clearOrInsertButton()->isEnabled());
    EXPECT_FALSE(w.exportOrDeleteButton()->isEnabled());
    // A second start is refused.
    EXPECT_FALSE(w.runBatch({guiData("ai8.eps")}));
    w.pages()->setCurrentWidget(w.listPage());
    EXPECT_TRUE(w.clearOrInsertButton()->isEnabled());
    w.pages()->setCurrentWidget(w.simplePage());
    EXPECT_FALSE(w.clearOrInsertButton()->isEnabled());
}

TEST(Batch, ClosingTheWindowDuringABatchDoesNotWaitForTheFile) {
    StuckFile stuck;
    Harness h;
    TF_main& w = h.startWithList();
    w.show();
    ASSERT_TRUE(w.runBatch({guiData("ai8.eps"), stuck.path}));
    w.closeButton()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.batchRunning());
    EXPECT_TRUE(w.progressWindow().isNull());
    h.window.reset();
    QCoreApplication::processEvents();  // late results of the dropped batch go nowhere
}

// A folder deeper than the system's paths reach, with an .ai at its bottom: it cannot be
// read, even by root. Made a level at a time.
std::filesystem::path tooDeepFolder(const std::filesystem::path& in) {
    std::filesystem::create_directory(in / "deep");
    int fd = ::open((in / "deep").c_str(), O_RDONLY | O_DIRECTORY);
    const std::string level(200, 'x');
    std::filesystem::path deepest = in / "deep";
    for (int i = 0; i < 25 && fd >= 0; ++i) {
        ::mkdirat(fd, level.c_str(), 0755);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        deepest /= level;
    }
    EXPECT_GE(fd, 0);
    ::close(::openat(fd, "lost.ai", O_WRONLY | O_CREAT, 0644));
    ::close(fd);
    return deepest;
}

// A folder that cannot be read joins the batch's one list of what could not be read,
// beside the files; a drop with nothing readable lists it and starts no batch.
TEST(Batch, AFolderThatCannotBeReadIsListedWithTheFilesThatCouldNot) {
    Harness h;
    TF_main& w = h.startWithList();
    TempDir d;
    std::filesystem::create_directory(d.path() / "job");
    writeAll(d.path() / "job" / "a.eps", readAll(guiData("ai8.eps")));
    tooDeepFolder(d.path() / "job");
    const auto gone = d.path() / "gone.ai";
    ASSERT_TRUE(w.inspectPaths({d.path() / "job", gone}));
    w.waitForBatch();
    EXPECT_EQ(column(w.simpleView(), 0),
              (std::vector<std::u16string>{u"ファイル名", u"a.eps", u"gone.ai", u""}));
    ASSERT_EQ(h.dialogs.of("list").size(), 1u);
    EXPECT_EQ(h.dialogs.of("list")[0].text,
              QStringLiteral("2 件のファイルを調べられませんでした。"));
    ASSERT_EQ(h.dialogs.listItems.size(), 2);
    // The folder first, as it was met before the files were read.
    EXPECT_TRUE(h.dialogs.listItems[0].startsWith(
        QStringLiteral("フォルダー \"") + path(d.path() / "job" / "deep" / std::string(200, 'x'))))
        << h.dialogs.listItems[0].toStdString();
    EXPECT_TRUE(h.dialogs.listItems[1].contains(path(gone)));

    TempDir only;
    tooDeepFolder(only.path());
    EXPECT_FALSE(w.inspectPaths({only.path()}));
    EXPECT_FALSE(w.batchRunning());
    ASSERT_EQ(h.dialogs.of("list").size(), 2u);
    EXPECT_EQ(h.dialogs.of("list")[1].text,
              QStringLiteral("1 件のファイルを調べられませんでした。"));
    EXPECT_TRUE(h.dialogs.of("warning").empty()) << "no 対象のファイル … が見つかりません";
}

}  // namespace
}  // namespace morvane::test
