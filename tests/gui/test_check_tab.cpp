// The check tab: filled by every batch, marked where a file needs a look, cleared and
// exported like the other views.
#include <QColor>
#include <QComboBox>
#include <QSettings>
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

// 開ける形式 marks the rows already shown afresh (a failing file keeps its reason), marks the
// next batches, and is kept in the window's settings for the next start.
TEST(CheckTab, TheFormatTheShopOpensMarksTheRowsAndIsKept) {
    Harness h;
    TempDir d;
    const auto gone = d.path() / "gone.ai";
    TF_main& w = h.startWithList({checkData("pantry.ai"), guiData("cs6.ai"), gone});
    QComboBox* opens = w.opensBox();
    EXPECT_EQ(opens->currentText(), QStringLiteral("CS6")) << "the default";
    EXPECT_LT(opens->findText(QStringLiteral("Illustrator 8")),
              opens->findText(QStringLiteral("CS6")));
    EXPECT_LT(opens->findText(QStringLiteral("CS6")), opens->findText(QStringLiteral("2026")));
    EXPECT_GE(opens->findText(QStringLiteral("Illustrator 8")), 0);
    const std::u16string why = w.fileRows()[3].failure;
    ASSERT_FALSE(why.empty());

    QAbstractItemModel* m = w.checkGrid()->model();
    auto tip = [&](int row) {
        return m->data(m->index(row, kCheckFormat), Qt::ToolTipRole).toString();
    };
    // pantry.ai is saved as 2020, cs6.ai as CS6.
    const struct {
        const char16_t* opens;
        const char16_t* pantry;
        const char16_t* cs6;
    } cases[] = {
        {u"CS6", u"CS6 で開けない", u""},
        {u"2020", u"", u""},
        {u"CS5", u"CS5 で開けない", u"CS5 で開けない"},
        {u"2026", u"", u""},
        {u"CC 2019", u"CC 2019 で開けない", u""},
    };
    for (const auto& c : cases) {
        opens->setCurrentText(qs(c.opens));
        EXPECT_EQ(w.checkView().cell(kCheckNotes, 1), c.pantry) << qs(c.opens).toStdString();
        EXPECT_EQ(w.checkView().cell(kCheckNotes, 2), c.cs6) << qs(c.opens).toStdString();
        EXPECT_EQ(w.checkView().cell(kCheckNotes, 3), why) << "a failure keeps its reason";
        EXPECT_EQ(tip(0).isEmpty(), !*c.pantry);
        EXPECT_EQ(tip(1).isEmpty(), !*c.cs6);
    }
    EXPECT_EQ(tip(0), QStringLiteral(
                          "このファイルは 2020 形式で保存されています。CC 2019 では開けません。"));

    // Kept now, under its own key; the next start reads it, and its batch follows it.
    EXPECT_EQ(QSettings(path(h.settingsFile()), QSettings::IniFormat).value("check/opens"),
              QStringLiteral("CC 2019"));
    h.window.reset();
    TF_main& again = h.start({checkData("pantry.ai")});
    EXPECT_EQ(again.opensBox()->currentText(), QStringLiteral("CC 2019"));
    EXPECT_EQ(again.checkView().cell(kCheckNotes, 1), u"CC 2019 で開けない");

    // A name the table does not know leaves the default.
    h.window.reset();
    QSettings(path(h.settingsFile()), QSettings::IniFormat).setValue("check/opens", "CS7");
    EXPECT_EQ(h.start().opensBox()->currentText(), QStringLiteral("CS6"));
}

}  // namespace
}  // namespace morvane::test
