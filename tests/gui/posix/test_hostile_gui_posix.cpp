// The window with pipes, devices and a folder that takes no new file (POSIX only).
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include "gui_support.hpp"

namespace morvane::test {
namespace {

// A pipe nobody writes or a device, chosen in the dialog, fails as any failing file:
// at once, in the batch's list of failures, naming it.
TEST(HostileWindow, APipeOrDeviceIsReportedAsAFailingFile) {
    Harness h;
    TF_main& w = h.start();
    const auto fifo = h.tmp.path() / "pipe.ai";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [file, reason] :
         {std::pair{fifo, std::string("名前付きパイプは調べられません。")},
          std::pair{std::filesystem::path("/dev/zero"),
                    std::string("デバイスは調べられません。")}}) {
        h.dialogs.boxes.clear();
        h.dialogs.openAnswer = {path(guiData("cs6.ai")), path(file)};
        QElapsedTimer t;
        t.start();
        w.openOrSaveButton()->click();
        w.waitForBatch();
        EXPECT_LT(t.elapsed(), 5000);
        ASSERT_EQ(h.dialogs.of("list").size(), 1u);
        ASSERT_EQ(h.dialogs.listItems.size(), 1);
        EXPECT_EQ(h.dialogs.listItems[0].toStdString(),
                  "ファイル \"" + file.string() + "\" を開けません。" + reason);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A list that exists but cannot be read is reported, naming it; no built-in list stands in.
TEST(HostileWindow, AListThatCannotBeReadIsNamed) {
    Harness h;
    auto o = h.options();
    o.listFile = "/dev/zero";
    TF_main w(o);
    ASSERT_EQ(h.dialogs.of("critical").size(), 1u);
    EXPECT_EQ(h.dialogs.of("critical")[0].text.toStdString(),
              "変換リスト \"/dev/zero\" を読み込めません。デバイスは読み込めません。.");
    EXPECT_EQ(w.conversionList().rowCount(), 2);
}

// mrv.ini that may be written in a folder that takes no new file is saved where it is.
TEST(HostileWindow, ListIsSavedInPlaceWhenTheFolderTakesNoNewFile) {
    Harness h;
    h.writeList("Raw,Name\r\nk1,v1\r\n");
    TF_main& w = h.start();
    w.pages()->setCurrentWidget(w.listPage());
    w.conversionList().setCell(1, 1, u"changed");
    const std::string folder = h.tmp.path().string();
    // Root passes any permission: the folder is made immutable instead.
    const bool root = ::geteuid() == 0;
    const bool locked = root ? std::system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) == 0
                             : ::chmod(folder.c_str(), 0555) == 0;
    if (!locked) GTEST_SKIP() << "cannot make a folder that takes no new file here";
    w.openOrSaveButton()->click();
    const std::string saved = readAll(h.listFile());
    root ? (void)std::system(("chattr -i '" + folder + "'").c_str())
         : (void)::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(h.dialogs.of("critical").empty()) << h.dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(saved, "Raw,Name\r\nk1,changed\r\n");
    ASSERT_EQ(h.dialogs.of("information").size(), 1u);
    EXPECT_EQ(h.dialogs.of("information")[0].text, QStringLiteral("保存しました。"));
}

// An unusable MORVANE_CODEPAGE is said once in a warning box; the locale's page is used.
TEST(HostileWindow, AnUnusableCodePageSettingIsWarnedOnce) {
    const QByteArray oldPage = qgetenv("MORVANE_CODEPAGE"), oldAll = qgetenv("LC_ALL");
    qputenv("MORVANE_CODEPAGE", "abc");
    qputenv("LC_ALL", "ja_JP.UTF-8");
    Harness h;
    h.writeList("Raw,Name\r\n");
    MainOptions o = h.options();
    o.codePage = nullptr;
    h.window = std::make_unique<TF_main>(std::move(o));
    oldPage.isNull() ? qunsetenv("MORVANE_CODEPAGE") : qputenv("MORVANE_CODEPAGE", oldPage);
    oldAll.isNull() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", oldAll);
    ASSERT_EQ(h.dialogs.boxes.size(), 1u);
    EXPECT_EQ(h.dialogs.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(
        h.dialogs.boxes[0].text,
        QStringLiteral("環境変数 MORVANE_CODEPAGE の \"abc\" は対応しているコード ページの番号"
                       "ではありません。コード ページ 932 を使います。"));
}
}  // namespace
}  // namespace morvane::test
