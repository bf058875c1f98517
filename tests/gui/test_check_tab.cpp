// The check tab: filled by every batch, marked where a file needs a look, cleared and
// exported like the other views.
#include <QColor>
#include <QTabWidget>
#include <QToolButton>

#include "app/grid.hpp"
#include "base/text.hpp"
#include "gui_support.hpp"

namespace morvane::test {
namespace {

std::filesystem::path checkData(const char* name) { return dataDir() / "check" / name; }

TEST(CheckTab, ABatchFillsItWithMarksClearEmptiesItExportWritesIt) {
    Harness h;
    TF_main& w = h.startWithList();
    TempDir files;
    const auto linked = files.path() / "linked.ai";
    std::filesystem::copy_file(checkData("links-manifest.ai"), linked);
    writeAll(files.path() / "map.png", "x");
    h.dialogs.openAnswer = {path(linked), path(checkData("fonts-attributes.ai")),
                            path(guiData("ai8.eps"))};
    w.openOrSaveButton()->click();
    w.waitForBatch();

    // Beside the detail view, with the views' captions.
    const int tab = w.pages()->indexOf(w.checkPage());
    EXPECT_EQ(tab, w.pages()->indexOf(w.detailPage()) + 1);
    EXPECT_EQ(w.pages()->tabText(tab), QStringLiteral("チェック"));
    w.pages()->setCurrentWidget(w.checkPage());
    EXPECT_EQ(w.openOrSaveButton()->text(), QStringLiteral("ファイル選択"));
    EXPECT_EQ(w.clearOrInsertButton()->text(), QStringLiteral("表示クリア"));
    EXPECT_EQ(w.exportOrDeleteButton()->text(), QStringLiteral("CSV出力"));

    const Table& c = w.checkView();
    EXPECT_EQ(c.row(0),
              (std::vector<std::u16string>{u"ファイル名", u"使用フォント", u"リンク", u"リンク切れ",
                                           u"カラーモード", u"アートボードサイズ", u"版", u"透明",
                                           u"オーバープリント", u"アートボード", u"アプリ",
                                           u"保存形式", u"注意"}));
    EXPECT_EQ(c.row(1),
              (std::vector<std::u16string>{
                  u"linked.ai", u"", u"1 / 4 件", u"photo.psd, ロゴ & 地図.tif, 写真.jpg", u"CMYK",
                  u"", u"", u"", u"", u"", u"", u"2020", u"リンク切れ 3、CS6 で開けない"}));
    EXPECT_EQ(c.row(2), (std::vector<std::u16string>{
                            u"fonts-attributes.ai", u"2: Helvetica-Bold, Times-Roman", u"0 / 0 件",
                            u"", u"RGB", u"215.9 × 279.4 mm", u"", u"", u"", u"", u"", u"CC",
                            u"フォント 2、RGB、CS6 で開けない"}));
    EXPECT_EQ(c.cell(0, 3), u"ai8.eps");
    EXPECT_EQ(c.rowCount(), 5);

    // The cells concerned are coloured and say why; the others are plain.
    QAbstractItemModel* m = w.checkGrid()->model();
    auto tip = [&](int row, int column) {
        return m->data(m->index(row, column), Qt::ToolTipRole).toString();
    };
    auto marked = [&](int row, int column) {
        return m->data(m->index(row, column), Qt::BackgroundRole).value<QColor>().isValid();
    };
    EXPECT_EQ(
        tip(0, kCheckMissing),
        QStringLiteral("リンクファイルが見つかりません: photo.psd, ロゴ & 地図.tif, 写真.jpg"));
    EXPECT_TRUE(marked(0, kCheckLinks) && marked(0, kCheckMissing));
    EXPECT_FALSE(marked(0, kCheckColour) || marked(0, kCheckFonts) || marked(0, kCheckName));
    EXPECT_EQ(
        tip(1, kCheckFonts),
        QStringLiteral("アウトライン化されていない文字があります。フォントが必要です（2 書体）。"));
    EXPECT_EQ(tip(1, kCheckColour),
              QStringLiteral("カラーモードが RGB です。印刷には CMYK が必要です。"));
    EXPECT_FALSE(marked(1, kCheckLinks) || marked(1, kCheckArtboard) || marked(1, kCheckNotes));
    // The format newer than the default setting, CS6.
    EXPECT_EQ(tip(1, kCheckFormat),
              QStringLiteral("このファイルは CC 形式で保存されています。CS6 では開けません。"));
    for (int col = 0; col < kCheckColumns; ++col) EXPECT_FALSE(marked(2, col)) << col;

    // The export of the active page writes the check view.
    TempDir out;
    h.dialogs.saveAnswer = path(out.path() / "check.csv");
    w.exportOrDeleteButton()->click();
    const std::string csv = readAll(out.path() / "check.csv");
    EXPECT_NE(csv.find(encode(cp1252(),
                              u"\r\nfonts-attributes.ai,\"2: Helvetica-Bold, "
                              u"Times-Roman\",\"0 / 0 件\",,RGB,\"215.9 × 279.4 mm\",,,,,,CC,"
                              u"\"フォント 2、RGB、CS6 で開けない\"\r\n")),
              std::string::npos)
        << csv;
    EXPECT_EQ(csv.substr(csv.size() - 14), ",,,,,,,,,,,,\r\n");

    // 表示クリア empties it with the other views.
    w.clearOrInsertButton()->click();
    EXPECT_EQ(c.rowCount(), 2);
    EXPECT_EQ(c.row(1), std::vector<std::u16string>(kCheckColumns));
    EXPECT_EQ(w.simpleView().rowCount(), 2);
}

// Rows stay in step with the other views, also for files given at start.
TEST(CheckTab, FollowsTheOtherViewsRowForRow) {
    Harness h;
    TF_main& w = h.startWithList({guiData("cs6.ai"), guiData("ai10.eps")});
    EXPECT_EQ(column(w.checkView(), 0), column(w.simpleView(), 0));
    EXPECT_EQ(w.checkView().rowCount(), w.detailView().rowCount());
}

}  // namespace
}  // namespace morvane::test
