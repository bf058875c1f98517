// File-dialog batches: order, progress, failure, conversion, one batch at a time.
#include <QCheckBox>
#include <QColor>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/batch_worker.hpp"
#include "app/grid.hpp"
#include "app/progress_window.hpp"
#include "gui_support.hpp"

namespace morvane::test {
namespace {

TEST(Batch, ThreeFilesFromTheDetailTabFillBothViewsInOrderAndStayOnThatTab) {
    Harness h;
    TF_main& w = h.startWithList();
    w.pages()->setCurrentWidget(w.detailPage());
    h.dialogs.openAnswer = {path(guiData("cs6.ai")), path(guiData("ai8.eps")),
                            path(guiData("ai10.eps"))};
    w.openOrSaveButton()->click();

    EXPECT_EQ(h.dialogs.openTitle, QStringLiteral("イラストレーターファイルを選択してください。"));
    EXPECT_EQ(h.dialogs.openFilters, (QStringList{QStringLiteral("AIとEPSファイル (*.ai *.eps)"),
                                                  QStringLiteral("AIファイル (*.ai)"),
                                                  QStringLiteral("EPSファイル (*.eps)"),
                                                  QStringLiteral("全てのファイル (*)")}));
    ASSERT_TRUE(w.batchRunning());
    ASSERT_FALSE(w.progressWindow().isNull());
    EXPECT_EQ(w.progressWindow()->bar()->maximum(), 18);
    EXPECT_EQ(w.progressWindow()->statusLabel()->text(), QStringLiteral("処理中："));
    EXPECT_EQ(w.progressWindow()->waitLabel()->text(),
              QStringLiteral("処理中です。　しばらくお待ちください..."));
    EXPECT_EQ(w.progressWindow()->size(), QSize(242, 76));
    QPointer<TF_Progress> progress = w.progressWindow();
    // Watch the last status text and the bar before the window goes.
    QString lastStatus;
    int lastValue = 0;
    QObject::connect(progress->bar(), &QProgressBar::valueChanged, [&](int v) {
        lastValue = v;
        lastStatus = progress->statusLabel()->text();
    });
    w.waitForBatch();

    EXPECT_EQ(lastValue, 18);
    EXPECT_EQ(lastStatus, QStringLiteral(" [ 3 / 3 ] ai10.eps"));
    EXPECT_TRUE(progress.isNull()) << "the progress window is destroyed";
    EXPECT_EQ(w.pages()->currentWidget(), w.detailPage());
    EXPECT_EQ(
        column(w.simpleView(), 0),
        (std::vector<std::u16string>{u"ファイル名", u"cs6.ai", u"ai8.eps", u"ai10.eps", u""}));
    EXPECT_EQ(column(w.detailView(), 0), column(w.simpleView(), 0));
    EXPECT_EQ(w.simpleView().cell(1, 1), u"Adobe Illustrator CS6 (Windows)");
    EXPECT_EQ(w.simpleView().cell(1, 2), u"Illustrator 8") << "converted";
    EXPECT_EQ(w.detailView().cell(2, 2), u"8.0.0") << "the detail view keeps the raw value";
    EXPECT_TRUE(h.dialogs.boxes.empty());
    EXPECT_EQ(w.detailGrid()->model()->rowCount(), 4) << "the grid follows the table";
}

TEST(Batch, CancelledDialogChangesNothing) {
    Harness h;
    TF_main& w = h.startWithList();
    w.openOrSaveButton()->click();
    EXPECT_EQ(h.dialogs.opened, 1);
    EXPECT_FALSE(w.batchRunning());
    EXPECT_EQ(w.simpleView().rowCount(), 2);
}

// A file that cannot be read keeps its row, marked on every view with why, and the batch
// goes on; one message at the end lists the batch's failures; the list converts every row.
TEST(Batch, AFailingFileIsMarkedOnEveryViewAndTheBatchGoesOn) {
    Harness h;
    TF_main& w = h.startWithList();
    w.show();
    TempDir d;
    const auto missing = d.path() / "missing.eps";
    const auto gone = d.path() / "gone.ai";
    h.dialogs.openAnswer = {path(guiData("ai8.eps")), path(missing), path(guiData("ai10.eps")),
                            path(gone)};
    w.openOrSaveButton()->click();
    w.waitForBatch();

    EXPECT_TRUE(w.progressWindow().isNull());
    EXPECT_EQ(column(w.simpleView(), 0),
              (std::vector<std::u16string>{u"ファイル名", u"ai8.eps", u"missing.eps", u"ai10.eps",
                                           u"gone.ai", u""}));
    EXPECT_EQ(column(w.detailView(), 0), column(w.simpleView(), 0));
    EXPECT_EQ(column(w.checkView(), 0), column(w.simpleView(), 0));
    EXPECT_EQ(w.simpleView().cell(1, 1), u"Illustrator 8") << "converted after failures";
    EXPECT_EQ(w.simpleView().row(2), (std::vector<std::u16string>{u"missing.eps", u"", u""}));
    EXPECT_TRUE(h.dialogs.of("critical").empty());
    ASSERT_EQ(h.dialogs.of("list").size(), 1u);
    EXPECT_EQ(h.dialogs.of("list")[0].title, QStringLiteral("Morvane"));
    EXPECT_EQ(h.dialogs.of("list")[0].text,
              QStringLiteral("2 件のファイルを調べられませんでした。"));
    ASSERT_EQ(h.dialogs.listItems.size(), 2);
    EXPECT_TRUE(h.dialogs.listItems[0].contains(path(missing)))
        << h.dialogs.listItems[0].toStdString();
    EXPECT_TRUE(h.dialogs.listItems[1].contains(path(gone)));

    // Every view marks the failing row's cells, each saying why; the file-name cell's tip
    // gives the full path first. The rows read are not marked. The check row says why in
    // its 注意, for the export too.
    const QString why = h.dialogs.listItems[0];
    std::vector<std::u16string> failedRow(kCheckColumns);
    failedRow[kCheckName] = u"missing.eps";
    failedRow[kCheckNotes] = why.toStdU16String();
    EXPECT_EQ(w.checkView().row(2), failedRow);
    for (StringGrid* g : {w.simpleGrid(), w.detailGrid(), w.checkGrid()}) {
        QAbstractItemModel* m = g->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            EXPECT_TRUE(m->data(m->index(1, c), Qt::BackgroundRole).value<QColor>().isValid());
            EXPECT_FALSE(m->data(m->index(0, c), Qt::BackgroundRole).value<QColor>().isValid());
        }
        EXPECT_EQ(m->data(m->index(1, 1), Qt::ToolTipRole).toString(), why);
        EXPECT_EQ(m->data(m->index(1, 0), Qt::ToolTipRole).toString(),
                  path(std::filesystem::absolute(missing)) + u'\n' + why);
        EXPECT_EQ(m->data(m->index(0, 0), Qt::ToolTipRole).toString(),
                  path(std::filesystem::absolute(guiData("ai8.eps"))));
    }

    // A later batch adds its rows below; only its own failures are reported.
    h.dialogs.openAnswer = {path(guiData("ai10.eps"))};
    w.openOrSaveButton()->click();
    w.waitForBatch();
    EXPECT_EQ(w.simpleView().rowCount(), 7);
    EXPECT_EQ(w.simpleView().cell(0, 5), u"ai10.eps");
    EXPECT_EQ(h.dialogs.of("list").size(), 1u);
}

TEST(Batch, TheSameFileTwiceGivesTwoRows) {
    Harness h;
    TF_main& w = h.startWithList();
    h.dialogs.openAnswer = {path(guiData("ai8.eps"))};
    w.openOrSaveButton()->click();
    w.waitForBatch();
    w.openOrSaveButton()->click();
    w.waitForBatch();
    EXPECT_EQ(column(w.simpleView(), 0),
              (std::vector<std::u16string>{u"ファイル名", u"ai8.eps", u"ai8.eps", u""}));
}

// Only the grid on show follows a batch frame by frame: a page shown while the batch
// waits for a large file has every row so far, and every grid has them all at the end.
TEST(Batch, APageShownDuringABatchHasTheRowsSoFar) {
    TempDir d;
    const auto big = d.path() / "big.eps";
    test::writeAll(big, "%!PS-Adobe-3.0\n");
    std::filesystem::resize_file(big, std::uintmax_t{1} << 28);  // sparse: slow to read only
    Harness h;
    TF_main& w = h.startWithList();
    w.show();
    ASSERT_TRUE(w.runBatch({guiData("ai8.eps"), guiData("ai10.eps"), big}));
    auto shownAll = [](StringGrid* g, const Table& t) {
        return g->model()->rowCount() == t.rowCount() - 1;
    };
    QElapsedTimer waited;
    waited.start();
    while (w.batchRunning() && w.simpleGrid()->model()->rowCount() < 3 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    w.pages()->setCurrentWidget(w.detailPage());
    EXPECT_TRUE(shownAll(w.detailGrid(), w.detailView()));
    w.waitForBatch();
    EXPECT_TRUE(shownAll(w.simpleGrid(), w.simpleView()));
    EXPECT_TRUE(shownAll(w.detailGrid(), w.detailView()));
    EXPECT_TRUE(shownAll(w.checkGrid(), w.checkView()));
    EXPECT_EQ(w.checkView().rowCount(), 5);
}

}  // namespace
}  // namespace morvane::test

namespace morvane::test {
namespace {

// Rows reach the views from another thread: on real files they must be the core's results,
// each in its own file's row.
TEST(Batch, CorpusRowsAreTheCoreResultsInBatchOrder) {
    MORVANE_REQUIRE_CORPUS();
    Harness h;
    TF_main& w = h.start();
    const auto files = expandFolders({corpusDir()});
    ASSERT_GT(files.size(), 10u);
    ASSERT_TRUE(w.runBatch(files));
    w.waitForBatch();
    ASSERT_TRUE(h.dialogs.of("critical").empty()) << h.dialogs.of("critical")[0].text.toStdString();
    ASSERT_EQ(w.detailView().rowCount(), static_cast<int>(files.size()) + 2);
    const auto cp = platform::codePage(1252);
    for (std::size_t k = 0; k < files.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        const InspectionResult expected = inspectFile(files[k], *cp);
        const auto row = w.detailView().row(r);
        EXPECT_EQ(row[0], platform::fileNameOf(platform::pathText(files[k])));
        EXPECT_EQ(row[1], expected.creatorTool) << files[k];
        EXPECT_EQ(row[2], expected.ai8) << files[k];
        EXPECT_EQ(row[3], expected.creator) << files[k];
        EXPECT_EQ(row[4], fromUtf8(std::to_string(expected.linkCount))) << files[k];
    }
    EXPECT_EQ(column(w.simpleView(), 0), column(w.detailView(), 0));
}

}  // namespace
}  // namespace morvane::test
