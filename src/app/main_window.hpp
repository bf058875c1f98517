// The main window F_main: title strip, toolbar, the views' grids and the batches.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "about/about_box.hpp"
#include "app/dialogs.hpp"
#include "base/table.hpp"
#include "convlist/convlist.hpp"
#include "inspect/batch.hpp"
#include "views/views.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSizeGrip;
class QTabWidget;
class QToolButton;

namespace morvane {

class BatchWorker;
class SettingsStore;
class StringGrid;
class TF_Progress;

inline constexpr char16_t kOpenDialogTitle[] = u"イラストレーターファイルを選択してください。";
inline constexpr char16_t kSaveDialogTitle[] = u"保存";
inline constexpr char16_t kWarningTitle[] = u"警告";
inline constexpr char16_t kOverwriteTitle[] = u"名前を付けて保存の確認";
inline constexpr char16_t kNothingToInspect[] = u"対象のファイル (.ai / .eps) が見つかりません。";
inline constexpr char16_t kProblemsOnly[] = u"問題のみ";
inline constexpr char16_t kOpensLabel[] = u"開ける形式";
inline constexpr char16_t kOpenFolder[] = u"フォルダーを開く";
inline constexpr char16_t kCopyPath[] = u"パスをコピー";

// The toolbar's three buttons: their captions, and their shortcuts as the tooltips show
// them; on the views' pages, and on the conversion list's page.
struct ToolbarButton {
    const char16_t* caption;
    const char16_t* shortcut;  // empty: none
};
struct ToolbarCaptions {
    ToolbarButton openOrSave;
    ToolbarButton clearOrInsert;
    ToolbarButton exportOrDelete;
};
inline constexpr ToolbarCaptions kViewToolbar{
    {u"ファイル選択", u"Ctrl+O"}, {u"表示クリア", u""}, {u"CSV出力", u"Ctrl+E"}};
inline constexpr ToolbarCaptions kListToolbar{
    {u"保存", u"Ctrl+S"}, {u"行挿入", u""}, {u"行削除", u""}};

// What the window takes from outside; the defaults are the running program's.
struct MainOptions {
    Dialogs* dialogs = nullptr;  // null: the real boxes and dialogs
    platform::Path listFile;     // empty: mrv.ini beside the executable
    std::vector<platform::Path> arguments;
    std::shared_ptr<const CodePageTable> codePage;  // null: the system's ANSI code page
    QString executableFileName;                     // empty: the running executable's
    // Send To registration; empty functions use the platform layer.
    std::function<bool()> sendToExists;
    std::function<void()> sendToWrite;
    std::function<void()> sendToRemove;
    // Where the window's size, place and column widths are remembered; null: nowhere.
    std::shared_ptr<SettingsStore> settings;
    // フォルダーを開く; empty: the system's file manager.
    std::function<void(const platform::Path&)> showInFolder;
};

class TF_main : public QWidget, public DebugModeTarget {
    Q_OBJECT
public:
    // Builds the controls, then runs FormCreate.
    explicit TF_main(MainOptions options = {});
    ~TF_main() override;

    // The controls by role.
    QWidget* titleStrip() const { return Panel1; }
    QWidget* toolbar() const { return Panel5; }
    QToolButton* closeButton() const { return SpeedButton1; }
    QToolButton* versionButton() const { return SpeedButton2; }
    QToolButton* minimizeButton() const { return SpeedButton6; }
    // The toolbar's three buttons: file selection, clear and CSV export; on the list's
    // page save, insert and delete.
    QToolButton* openOrSaveButton() const { return SpeedButton3; }
    QToolButton* clearOrInsertButton() const { return SpeedButton4; }
    QToolButton* exportOrDeleteButton() const { return SpeedButton5; }
    QLabel* logo() const { return Image1; }
    QCheckBox* sendToBox() const { return CheckBox1; }
    QLabel* sendToLabel() const { return Label1; }
    QTabWidget* pages() const { return PageControl1; }
    QWidget* simplePage() const { return TabSheet1; }
    QWidget* detailPage() const { return TabSheet2; }
    QWidget* listPage() const { return Tabsheet3; }
    QWidget* sourcePage() const { return TabSheet4; }
    QWidget* checkPage() const { return TabSheet5; }
    StringGrid* simpleGrid() const { return StringGrid1; }
    StringGrid* detailGrid() const { return StringGrid3; }
    StringGrid* listGrid() const { return StringGrid2; }
    StringGrid* checkGrid() const { return StringGrid4; }
    QPlainTextEdit* sourceMemo() const { return Memo1; }
    // The チェック page's toggle: only the rows with a mark.
    QCheckBox* problemsOnlyBox() const { return problemsOnly_; }
    // The チェック page's 開ける形式: the newest Illustrator format the shop opens.
    QComboBox* opensBox() const { return opens_; }
    const CheckRules& checkRules() const { return rules_; }
    QSizeGrip* sizeGrip() const { return grip_; }
    // The progress window of the running batch, or null.
    QPointer<TF_Progress> progressWindow() const { return F_Progress; }

    // The version button's action: the about box (src/about) when it is built in.
    std::function<void(TF_main&)> showAbout;
    // Starts the platform's window move; false when it has none. Tests replace it.
    std::function<bool(TF_main&)> systemMove;

    // Panel1's caption: the window's title, also the debug-mode flag.
    QString title() const override;
    void setTitle(const QString& caption) override;
    // Shows or hides the conversion list's tab; the toolbar follows the page shown.
    void setListTabVisible(bool visible) override;

    Table& simpleView() { return simple_; }
    Table& detailView() { return detail_; }
    Table& checkView() { return check_; }
    Table& conversionList() { return list_; }

    void FormCreate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void CheckBox1Click();
    void ListSave();
    void ListInsert();
    void ListDelete();
    void PageControl1Change();
    void Panel1MouseDown(Qt::MouseButton Button, int X, int Y);
    void Panel1MouseMove(Qt::MouseButtons Shift, int X, int Y);
    void StringGrid2SelectCell(int ACol, int ARow);
    void SpeedButtonMouseEnter(QToolButton* Sender);
    void SpeedButtonMouseLeave(QToolButton* Sender);
    void SpeedButton6Click();

    // Starts a batch over the files; false when one is running already.
    bool runBatch(std::vector<platform::Path> paths);
    // Files and folders as the command line or a drop gives them: each folder stands for
    // the .ai and .eps files in it, as morvane-cli expands it; says so when none is left.
    bool inspectPaths(const std::vector<platform::Path>& paths);
    bool batchRunning() const { return static_cast<bool>(worker_); }
    // 中止: the running batch starts no further file and ends as usual.
    void requestStop();
    // Services events until the running batch has ended.
    void waitForBatch();
    // What each view row holds beyond its cells: its file, and why it could not be read.
    const FileRows& fileRows() const { return fileRows_; }
    // The context menu of a result row (フォルダーを開く, パスをコピー); null for a row
    // without a file.
    std::unique_ptr<QMenu> rowMenu(StringGrid* grid, const QModelIndex& at);
    // The inspection text of the last file, made on demand.
    QString sourceText() const;
    // The default error report.
    void reportError(const QString& message);

    // Centred on the desktop.
    void showCentred();
    // Where and as large as it was left, when that is still on a screen; else centred.
    void showAsLeft();

    int actRow() const { return ActRow; }

signals:
    void batchFinished(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildLayout();
    QWidget* buildTitleStrip();
    QWidget* buildToolbar();
    QWidget* buildPages();
    QWidget* buildCheckTools();
    void buildFrameEdges();
    // The edges and the grip follow the window's size; a maximised window has none.
    void placeFrameEdges();
    void connectControls();
    void addShortcuts();
    void showToolbarCaptions(const ToolbarCaptions& captions);
    void restoreColumnWidths();
    void restoreCheckRules();
    void saveSettings();
    // 開ける形式 changed: kept, and the rows shown are marked afresh.
    void setOpens(const QString& name);
    // A check row's 注意 from its cells, unless its file could not be read or the user
    // typed it.
    void updateCheckNotes(int tableRow);
    // A check row with a mark: a file that could not be read, a note or a marked cell.
    bool checkRowMarked(int tableRow) const;
    // The grid and table of the view shown; null on the list's and the source's pages.
    StringGrid* activeGrid() const;
    // The view as the grid shows it: rows in the order shown, the empty last row last.
    Table shownView(const StringGrid& grid) const;
    // The export's folder and name: the folder of the files shown, then the page's name.
    QString suggestedExport(const StringGrid& grid) const;
    // Why the export may not go to this existing file (one of the inspected files, the
    // list); empty when it may.
    QString exportRefusal(const platform::Path& target) const;
    // Marks of a row: why the file could not be read on every cell, else the check's.
    std::vector<std::u16string> rowMarks(int tableRow, const std::vector<std::u16string>& texts,
                                         bool check) const;
    void showRowMenu(StringGrid* grid, const QPoint& at);
    // The full path of a row's file, as the system writes it; empty for a row without one.
    std::u16string fullPath(int tableRow) const;
    void reportFailures();
    // Runs a handler; a failure goes to the default error report.
    void guarded(const std::function<void()>& handler);
    // The code page of files, list and export: the caller's, else the system's, loaded once.
    const std::shared_ptr<const CodePageTable>& codePage();
    const CodePageTable& cp();
    // The title of the program's own message boxes.
    QString boxTitle() const;
    platform::Path listFile() const;
    QWidget* activePage() const;
    void updateToolbarEnabled();
    // Lets the running batch go: no more of its calls arrive, its progress window closes.
    void stopBatch();
    void endBatch(bool ok, const QString& error);
    void holdBatchRows(bool hold);
    void showBatchRows();  // the rows held so far in the grid on show, still holding the next
    void fillMemo();

    // The form's controls, by the names the program's forms know them by.
    QWidget* Panel1;
    QWidget* Panel5;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    StringGrid* StringGrid1;
    StringGrid* StringGrid2;
    StringGrid* StringGrid3;
    StringGrid* StringGrid4;  // the check view
    QLabel* Image1;
    QLabel* Label1;
    QCheckBox* CheckBox1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* Tabsheet3;
    QWidget* TabSheet4;
    QWidget* TabSheet5;  // チェック
    QPlainTextEdit* Memo1;

    QPointer<TF_Progress> F_Progress;

    MainOptions options_;
    Dialogs defaultDialogs_;
    Dialogs& dialogs_;
    std::shared_ptr<const CodePageTable> codePage_;
    Table simple_ = makeView(View::Simple);
    Table detail_ = makeView(View::Detail);
    Table check_ = makeView(View::Check);
    Table list_ = emptyList();
    FileRows fileRows_;
    // The batch's first table row, and what failed before its files were read.
    int batchFirstRow_ = 1;
    QStringList batchFailures_;
    std::shared_ptr<SettingsStore> settings_;
    QCheckBox* problemsOnly_ = nullptr;
    QComboBox* opens_ = nullptr;
    CheckRules rules_;
    QWidget* checkTools_ = nullptr;
    QSizeGrip* grip_ = nullptr;
    std::vector<QWidget*> edges_;
    // The encoding mrv.ini was read in; nothing while the list is the built-in one.
    std::optional<TextEncoding> listEncoding_;
    class BatchProgress;
    class SourceText;
    std::unique_ptr<ViewsSink> sink_;
    std::unique_ptr<ProgressObserver> progress_;
    std::unique_ptr<TextHolder> sourceText_;
    std::unique_ptr<BatchWorker> worker_;
    std::shared_ptr<const InspectionSource> source_;
    QLabel* caption_ = nullptr;

    int XX = 0;
    int YY = 0;
    int ActRow = 0;
    bool Flg = false;

    // The window follows the mouse while the platform cannot move it.
    bool following_ = false;
    QPoint followPress_;
    QPoint followStart_;
};

}  // namespace morvane
