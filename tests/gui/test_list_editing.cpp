// Editing the conversion list: the delete question, delete, insert, the selection and saving.
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "app/grid.hpp"
#include "gui_support.hpp"

namespace morvane::test {
namespace {

const char kList[] = "Raw,Name\r\nk1,v1\r\n,empty key\r\nk3,v3\r\n";

// The page is shown and the selection put on a row as a user would.
TF_main& onList(Harness& h) {
    h.writeList(kList);
    TF_main& w = h.start();
    w.pages()->setCurrentWidget(w.listPage());
    return w;
}

void select(TF_main& w, int row) { w.listGrid()->setCurrentCell(1, row); }

TEST(ListEditing, DeleteQuestionNamesTheSelectedKey) {
    const struct {
        int row;  // 0: nothing selected yet
        const char16_t* label;
    } cases[] = {{0, u"『k1』"}, {2, u"空白"}, {3, u"『k3』"}};
    for (const auto& c : cases) {
        Harness h;
        TF_main& w = onList(h);
        h.dialogs.okAnswer = false;
        if (c.row) select(w, c.row);
        w.exportOrDeleteButton()->click();
        ASSERT_EQ(h.dialogs.of("question").size(), 1u);
        EXPECT_EQ(
            h.dialogs.of("question")[0].text,
            qs(c.label) +
                QStringLiteral(
                    " の行を削除します\r\rよろしいですか？\r\r１度削除すると元には戻りません"));
        // Cancel changes nothing.
        EXPECT_EQ(column(w.conversionList(), 0),
                  (std::vector<std::u16string>{u"Raw", u"k1", u"", u"k3"}));
    }
}

TEST(ListEditing, DeleteMovesTheSelectionAsTheGridDoes) {
    Harness h;
    TF_main& w = onList(h);
    // Nothing selected yet: entry row 1 goes.
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(column(w.conversionList(), 0), (std::vector<std::u16string>{u"Raw", u"", u"k3"}));
    EXPECT_EQ(w.actRow(), 1) << "the entry that moved up is selected";
    // The last entry: the selection goes to the new last entry.
    select(w, 2);
    EXPECT_EQ(w.actRow(), 2);
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(column(w.conversionList(), 0), (std::vector<std::u16string>{u"Raw", u""}));
    EXPECT_EQ(w.actRow(), 1);
    EXPECT_EQ(w.listGrid()->currentTableRow(), 1);
    // The only entry left is emptied; the heading stays fixed and a save loads back.
    w.conversionList().setCell(0, 1, u"last");
    w.exportOrDeleteButton()->click();
    EXPECT_EQ(w.conversionList().rowCount(), 2);
    EXPECT_EQ(w.conversionList().fixedRows(), 1);
    EXPECT_EQ(w.conversionList().row(1), (std::vector<std::u16string>{u"", u""}));
    w.openOrSaveButton()->click();
    EXPECT_EQ(readAll(h.listFile()), "Raw,Name\r\n,\r\n");
    Harness again;
    again.writeList(readAll(h.listFile()));
    TF_main& w2 = again.start();
    EXPECT_TRUE(again.dialogs.boxes.empty());
    EXPECT_EQ(w2.conversionList().rowCount(), 2);
    EXPECT_EQ(w2.conversionList().cell(1, 0), u"Name");
}

TEST(ListEditing, InsertPutsABlankEntryBeforeTheSelectedOneAndSelectsIt) {
    Harness h;
    TF_main& w = onList(h);
    w.clearOrInsertButton()->click();  // nothing selected yet: before entry 1
    EXPECT_EQ(column(w.conversionList(), 0),
              (std::vector<std::u16string>{u"Raw", u"", u"k1", u"", u"k3"}));
    EXPECT_EQ(w.actRow(), 1);
    EXPECT_EQ(w.listGrid()->currentTableRow(), 1);
    select(w, 4);
    w.clearOrInsertButton()->click();
    EXPECT_EQ(column(w.conversionList(), 0),
              (std::vector<std::u16string>{u"Raw", u"", u"k1", u"", u"", u"k3"}));
    EXPECT_EQ(column(w.conversionList(), 1),
              (std::vector<std::u16string>{u"Name", u"", u"v1", u"empty key", u"", u"v3"}));
    EXPECT_EQ(w.actRow(), 4);
    EXPECT_EQ(w.listGrid()->currentIndex().column(), 1) << "the same column as before";
}

TEST(ListEditing, EditsInTheGridReachTheListAndTheHeadingIsNotEditable) {
    Harness h;
    TF_main& w = onList(h);
    QAbstractItemModel* m = w.listGrid()->model();
    EXPECT_EQ(m->rowCount(), 3) << "the heading is the grid's header, not a row";
    ASSERT_TRUE(m->setData(m->index(0, 1), QStringLiteral("typed, \"quoted\""), Qt::EditRole));
    EXPECT_EQ(w.conversionList().cell(1, 1), u"typed, \"quoted\"");
    EXPECT_FALSE(w.listGrid()->horizontalHeader()->sectionsClickable());
    // The next batch uses the unsaved edit.
    w.conversionList().setCell(0, 1, u"8.0.0");
    w.runBatch({guiData("ai8.eps")});
    w.waitForBatch();
    EXPECT_EQ(w.simpleView().cell(1, 1), u"typed, \"quoted\"");
}

// The built-in list is saved with the user's edits: in UTF-8 where the code page (1252
// here) cannot hold its Japanese heading.
TEST(ListEditing, SaveWritesTheListAndSaysSo) {
    Harness h;
    TF_main& w = h.start();  // no mrv.ini: the built-in list
    w.pages()->setCurrentWidget(w.listPage());
    w.conversionList().setRow(1, {u" lead", u"a,b"});
    w.openOrSaveButton()->click();
    ASSERT_EQ(h.dialogs.of("information").size(), 1u);
    EXPECT_EQ(h.dialogs.of("information")[0].text, QStringLiteral("保存しました。"));
    const std::string saved = readAll(h.listFile());
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBF元の表記,表示名\r\n\" lead\",\"a,b\"\r\n"
                          "\"Adobe Illustrator(TM) 3.2\",\"Illustrator 3\"\r\n",
                          0),
              0u);

    Harness again;
    again.writeList(saved);
    const Table& back = again.start().conversionList();
    EXPECT_TRUE(again.dialogs.boxes.empty());
    ASSERT_EQ(back.rowCount(), w.conversionList().rowCount());
    for (int r = 0; r < back.rowCount(); ++r) EXPECT_EQ(back.row(r), w.conversionList().row(r));
    EXPECT_EQ(back.row(1), (std::vector<std::u16string>{u" lead", u"a,b"}));
}

// A list Notepad saved in UTF-8 converts like its code-page twin and is saved back so.
TEST(ListEditing, AUtf8ListIsSavedBackInUtf8) {
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        Harness h;
        h.writeList(mark + "元,名\r\n8.0.0,イラレ８\r\n");
        TF_main& w = h.start({guiData("ai8.eps")});
        EXPECT_TRUE(h.dialogs.boxes.empty());
        EXPECT_EQ(w.simpleView().cell(1, 1), u"イラレ８");
        w.pages()->setCurrentWidget(w.listPage());
        w.conversionList().setCell(1, 1, u"イラレ 8");
        w.openOrSaveButton()->click();
        EXPECT_EQ(readAll(h.listFile()), mark + "元,名\r\n8.0.0,\"イラレ 8\"\r\n");
    }
}

TEST(ListEditing, FailedSaveIsReportedWithoutTheSuccessMessageAndTheGridKeepsItsText) {
    // A folder where the file should be: no write can replace it, not even root's.
    const char* places[] = {"gone/mrv.ini", "folder"};
    for (const char* place : places) {
        Harness h;
        auto o = h.options();
        o.listFile = h.tmp.path() / place;
        std::filesystem::create_directory(h.tmp.path() / "folder");
        TF_main w(o);
        w.pages()->setCurrentWidget(w.listPage());
        w.conversionList().setCell(0, 1, u"changed");
        w.openOrSaveButton()->click();
        ASSERT_EQ(h.dialogs.of("critical").size(), 1u) << place;
        EXPECT_EQ(h.dialogs.of("critical")[0].title, QStringLiteral("Morvane"));
        EXPECT_TRUE(h.dialogs.of("critical")[0].text.startsWith(QString::fromStdString(
            "変換リスト \"" + platform::shownPath(o.listFile) + "\" を保存できません。")))
            << h.dialogs.of("critical")[0].text.toStdString();
        EXPECT_TRUE(h.dialogs.of("information").empty());
        EXPECT_EQ(w.conversionList().cell(0, 1), u"changed");
    }
}

}  // namespace
}  // namespace morvane::test

namespace morvane::test {
namespace {

TEST(ListEditing, TextBeingTypedIsInTheListBeforeTheEditorCloses) {
    Harness h;
    h.writeList(kList);
    TF_main& w = h.start();
    w.show();
    w.pages()->setCurrentWidget(w.listPage());
    const QModelIndex cell = w.listGrid()->model()->index(0, 1);  // entry 1, replacement
    w.listGrid()->setCurrentIndex(cell);
    w.listGrid()->edit(cell);
    auto* editor = w.listGrid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(1);
    for (const char* key : {"X", "Y"}) {
        QKeyEvent press(QEvent::KeyPress, key[0], Qt::NoModifier, QString::fromLatin1(key));
        QCoreApplication::sendEvent(editor, &press);
    }
    EXPECT_EQ(editor->text(), QStringLiteral("vXY1"));
    EXPECT_EQ(editor->cursorPosition(), 3) << "typing is not disturbed by the table's echo";
    EXPECT_EQ(w.conversionList().cell(1, 1), u"vXY1");
    w.openOrSaveButton()->click();  // save while the editor is still open
    EXPECT_EQ(readAll(h.listFile()), "Raw,Name\r\nk1,vXY1\r\n,\"empty key\"\r\nk3,v3\r\n");
}

}  // namespace
}  // namespace morvane::test
