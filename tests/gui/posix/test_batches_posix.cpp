// Batches in flight: a FIFO needs POSIX.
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

}  // namespace
}  // namespace morvane::test
