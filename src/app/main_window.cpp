#include "app/main_window.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "app/batch_worker.hpp"
#include "app/error_report.hpp"
#include "app/grid.hpp"
#include "app/progress_window.hpp"
#include "convlist/convlist.hpp"
#include "export/csv_export.hpp"
#include "look/look.hpp"

namespace morvane {

namespace {

const QColor kBackground(50, 50, 50);
const QColor kBtnFace(240, 240, 240);
const QColor kAppWorkSpace(171, 171, 171);
const QColor kCheckWarning(255, 226, 170);  // soft amber: catches the eye, keeps text readable

QString q(const char16_t* s) { return QString::fromStdU16String(s); }

QToolButton* speedButton(QWidget* parent, const QString& caption, const QFont& font) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setFont(font);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The raised look under the mouse stays dark, so the white text stays readable.
    QPalette p = b->palette();
    p.setColor(QPalette::Button, parent->palette().color(QPalette::Window).lighter(160));
    b->setPalette(p);
    setTextColour(b, Qt::white);
    return b;
}

QWidget* page(QWidget* child) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child);
    return w;
}

}  // namespace

// The progress window's side of a batch. The queued calls bring a frame's steps and
// texts together: they are only noted here, and shown at the repaint that follows them.
class TF_main::BatchProgress : public ProgressObserver {
public:
    explicit BatchProgress(TF_main& w) : w_(w) {}
    void step() override { ++steps_; }
    void status(const std::u16string& text) override {
        status_ = text;
        statusChanged_ = true;
    }
    void repaint() override {
        if (w_.F_Progress) {
            w_.showBatchRows();
            if (statusChanged_) w_.F_Progress->setStatus(QString::fromStdU16String(status_));
            w_.F_Progress->StepBy(steps_);
            w_.F_Progress->update();  // painted with the next frame, never from here
        }
        steps_ = 0;
        statusChanged_ = false;
    }

private:
    TF_main& w_;
    int steps_ = 0;
    std::u16string status_;
    bool statusChanged_ = false;
};

// The hidden source page's side of a batch.
class TF_main::SourceText : public TextHolder {
public:
    explicit SourceText(TF_main& w) : w_(w) {}
    void clear() override {
        w_.source_.reset();
        // Clearing lays the empty text out again: only when there is text.
        if (!w_.Memo1->document()->isEmpty()) w_.Memo1->clear();
    }
    void set(std::shared_ptr<const InspectionSource> source) override {
        w_.source_ = std::move(source);
        if (w_.activePage() == w_.TabSheet4) w_.fillMemo();
    }

private:
    TF_main& w_;
};

TF_main::TF_main(MainOptions options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      options_(std::move(options)),
      dialogs_(options_.dialogs ? *options_.dialogs : defaultDialogs_),
      codePage_(options_.codePage) {
    initResources();
    systemMove = [](TF_main& w) {
        QWindow* h = w.windowHandle();
        return h && h->startSystemMove();
    };
    showAbout = [](TF_main& w) { showAboutBox(&w, w); };
    // The platform's registration unless the caller gave its own.
    if (!options_.sendToExists) options_.sendToExists = platform::sendto::exists;
    if (!options_.sendToWrite) options_.sendToWrite = platform::sendto::write;
    if (!options_.sendToRemove) options_.sendToRemove = platform::sendto::remove;
    // The list as it is when a batch ends converts its rows.
    sink_ = std::make_unique<ViewsSink>(simple_, detail_, list_, &check_);
    progress_ = std::make_unique<BatchProgress>(*this);
    sourceText_ = std::make_unique<SourceText>(*this);
    buildLayout();
    FormCreate();
}

TF_main::~TF_main() {
    stopBatch();
    // The grids read the tables, which are members: they go first.
    delete PageControl1;
}

void TF_main::buildLayout() {
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(QStringLiteral("Morvane"));
    setWindowIcon(programIcon());
    setFixedSize(750, 310);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    setFont(pixelFont("Tahoma", 11));
    setAcceptDrops(true);

    // Top to bottom: the title strip, the toolbar, the pages.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleStrip());
    column->addWidget(buildToolbar());
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(3, 3, 3, 3);
    pages->addWidget(buildPages());
    column->addLayout(pages, 1);
    connectControls();
}

QWidget* TF_main::buildTitleStrip() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(30);
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(black);
    Panel1->installEventFilter(this);

    // The caption runs under the logo: its text begins with wide spaces.
    caption_ = new QLabel(q(kNormalTitle), Panel1);
    caption_->setContentsMargins(2, 0, 0, 0);
    caption_->setFont(pixelFont("Arial", 11));
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(caption_, Qt::white);
    // A press on the caption text belongs to the strip.
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image1 = new QLabel(Panel1);
    Image1->setFixedSize(30, 30);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(logoPixmap(20, devicePixelRatioF()));
    Image1->installEventFilter(this);

    const QFont tahoma11 = pixelFont("Tahoma", 11);
    SpeedButton2 = speedButton(Panel1, QStringLiteral("ver"), tahoma11);
    SpeedButton6 = speedButton(Panel1, QStringLiteral("－"), tahoma11);
    SpeedButton1 = speedButton(Panel1, QStringLiteral("×"), pixelFont("Tahoma", 19));
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton6}) {
        b->setFixedSize(30, 30);
        b->installEventFilter(this);
    }

    auto* row = new QGridLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(caption_, 0, 0);
    row->addWidget(Image1, 0, 0, Qt::AlignLeft);
    row->addWidget(SpeedButton2, 0, 1);
    row->addWidget(SpeedButton6, 0, 2);
    row->addWidget(SpeedButton1, 0, 3);
    row->setColumnStretch(0, 1);
    return Panel1;
}

QWidget* TF_main::buildToolbar() {
    Panel5 = new QWidget(this);
    Panel5->setFixedHeight(30);
    Panel5->setAutoFillBackground(true);
    QPalette strip = Panel5->palette();
    strip.setColor(QPalette::Window, kBackground);
    Panel5->setPalette(strip);

    const QFont tahoma11 = pixelFont("Tahoma", 11);
    SpeedButton3 = speedButton(Panel5, {}, tahoma11);
    SpeedButton4 = speedButton(Panel5, {}, tahoma11);
    SpeedButton5 = speedButton(Panel5, {}, tahoma11);
    showToolbarCaptions(kViewToolbar);

    CheckBox1 = new QCheckBox(Panel5);
    CheckBox1->setFixedSize(15, 15);
    // Reached with Tab and toggled with Space, as any check box.
    CheckBox1->setFocusPolicy(Qt::StrongFocus);
    CheckBox1->setAccessibleName(QStringLiteral("右クリックメニュー「送る」へ登録"));
    Label1 = new QLabel(QStringLiteral("右クリックメニュー「送る」へ登録"), Panel5);
    Label1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(Panel5);
    row->setContentsMargins(6, 3, 4, 2);
    row->setSpacing(6);
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5}) {
        b->setFixedSize(75, 25);
        row->addWidget(b);
    }
    row->addStretch(1);
    // The box sits a pixel below the strip's middle, its label on the middle.
    auto* box = new QVBoxLayout;
    box->addSpacing(6);
    box->addWidget(CheckBox1);
    box->addStretch(1);
    row->addLayout(box);
    row->addSpacing(5 - row->spacing());
    row->addWidget(Label1, 0, Qt::AlignVCenter);
    return Panel5;
}

QWidget* TF_main::buildPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setFont(pixelFont("Arial", 11));
    PageControl1->setDocumentMode(false);
    QPalette tabs = PageControl1->palette();
    tabs.setColor(QPalette::WindowText, Qt::white);
    tabs.setColor(QPalette::ButtonText, Qt::white);
    tabs.setColor(QPalette::Button, QColor(70, 70, 70));
    tabs.setColor(QPalette::Window, kBackground);
    PageControl1->setPalette(tabs);

    StringGrid1 = new StringGrid(simple_, {kBtnFace, kAppWorkSpace});
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid3 = new StringGrid(detail_, {kBtnFace, kAppWorkSpace});
    StringGrid3->setObjectName(QStringLiteral("StringGrid3"));
    StringGrid4 = new StringGrid(check_, {kBtnFace, kAppWorkSpace});
    StringGrid4->setObjectName(QStringLiteral("StringGrid4"));
    // Cells that need a look get a soft warning colour and say why.
    StringGrid4->tableModel()->setCellNotes(checkWarnings, kCheckWarning);
    StringGrid2 = new StringGrid(list_, {Qt::white, kBtnFace, false});
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    // Before any selection is reported the list's current cell is already in row 1.
    {
        const QSignalBlocker block(StringGrid2);
        StringGrid2->setCurrentCell(0, 1);
    }
    Memo1 = new QPlainTextEdit;
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(pixelFont("Tahoma", 11));
    Memo1->setReadOnly(false);

    TabSheet1 = page(StringGrid1);
    TabSheet2 = page(StringGrid3);
    TabSheet5 = page(StringGrid4);
    Tabsheet3 = page(StringGrid2);
    TabSheet4 = page(Memo1);
    PageControl1->addTab(TabSheet1, QStringLiteral("簡易表示"));
    PageControl1->addTab(TabSheet2, QStringLiteral("詳細表示"));
    PageControl1->addTab(TabSheet5, QStringLiteral("チェック"));
    PageControl1->addTab(Tabsheet3, QStringLiteral("変換リスト"));
    PageControl1->addTab(TabSheet4, QStringLiteral("ソース"));
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), false);
    PageControl1->setCurrentWidget(TabSheet1);
    return PageControl1;
}

void TF_main::connectControls() {
    const std::pair<QToolButton*, void (TF_main::*)()> clicks[] = {
        {SpeedButton1, &TF_main::SpeedButton1Click}, {SpeedButton2, &TF_main::SpeedButton2Click},
        {SpeedButton3, &TF_main::SpeedButton3Click}, {SpeedButton4, &TF_main::SpeedButton4Click},
        {SpeedButton5, &TF_main::SpeedButton5Click}, {SpeedButton6, &TF_main::SpeedButton6Click}};
    for (const auto& [button, handler] : clicks)
        connect(button, &QToolButton::clicked, this,
                [this, h = handler] { guarded([this, h] { (this->*h)(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { guarded([this] { CheckBox1Click(); }); });
    // Captions follow the page shown, however it became active.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        guarded([this] { PageControl1Change(); });
        updateToolbarEnabled();
        if (activePage() == TabSheet4) fillMemo();
        if (worker_) showBatchRows();
    });
    connect(StringGrid2, &StringGrid::cellSelected, this,
            [this](int column, int row) { StringGrid2SelectCell(column, row); });
}

void TF_main::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(exceptionMessage(e));
    }
}

QString TF_main::boxTitle() const {
    QString exe = options_.executableFileName;
    if (exe.isEmpty()) exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return applicationTitle(exe);
}

void TF_main::reportError(const QString& message) {
    dialogs_.critical(isVisible() ? this : nullptr, boxTitle(), errorReportText(message));
}

const std::shared_ptr<const CodePageTable>& TF_main::codePage() {
    if (!codePage_) codePage_ = platform::codePage(platform::ansiCodePage());
    return codePage_;
}

const CodePageTable& TF_main::cp() { return *codePage(); }

platform::Path TF_main::listFile() const {
    return options_.listFile.empty() ? listPath() : options_.listFile;
}

QWidget* TF_main::activePage() const { return PageControl1->currentWidget(); }

QString TF_main::title() const { return caption_->text(); }

void TF_main::setTitle(const QString& caption) { caption_->setText(caption); }

void TF_main::setListTabVisible(bool visible) {
    const int i = PageControl1->indexOf(Tabsheet3);
    if (!visible && PageControl1->currentIndex() == i) PageControl1->setCurrentWidget(TabSheet2);
    PageControl1->setTabVisible(i, visible);
}

void TF_main::showCentred() {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect desktop = s->virtualGeometry();
        move(desktop.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

// ---- start-up ----

void TF_main::FormCreate() {
    try {
        // A code page setting that cannot be used is said once; the locale's page is used.
        if (!options_.codePage)
            if (const std::string w = platform::codePageSettingWarning(); !w.empty())
                dialogs_.warning(nullptr, q(kWarningTitle), QString::fromStdString(w));
        StringGrid1->setColumnWidths({350, 200, 160});
        StringGrid2->setColumnWidths({355, 355});
        StringGrid3->setColumnWidths({185, 200, 110, 140, 70});
        // Fits the window's 750 pixels beside the scroll bar.
        StringGrid4->setColumnWidths({150, 195, 45, 135, 75, 120});

        if (options_.sendToExists()) {
            {
                const QSignalBlocker block(CheckBox1);
                CheckBox1->setChecked(true);
            }
            // Ticking rewrites the registration for this executable.
            CheckBox1Click();
        }

        if (loadList(list_, listFile(), cp()) == ListLoad::Missing)
            dialogs_.warning(nullptr, q(kWarningTitle), q(kListMissingWarning));
        {
            const QSignalBlocker block(StringGrid2);
            StringGrid2->setCurrentCell(0, 1);
        }

        if (!options_.arguments.empty()) {
            runBatch(options_.arguments);
            waitForBatch();
        }
    } catch (const std::exception& e) {
        reportError(exceptionMessage(e));
    }
}

// ---- frame ----

void TF_main::SpeedButton1Click() { close(); }

void TF_main::SpeedButton2Click() {
    if (showAbout) showAbout(*this);
}

void TF_main::SpeedButton6Click() { showMinimized(); }

void TF_main::SpeedButtonMouseEnter(QToolButton* Sender) { setTextColour(Sender, Qt::red); }

void TF_main::SpeedButtonMouseLeave(QToolButton* Sender) { setTextColour(Sender, Qt::white); }

void TF_main::Panel1MouseDown(Qt::MouseButton, int X, int Y) {
    XX = X;
    YY = Y;
    Flg = true;
}

void TF_main::Panel1MouseMove(Qt::MouseButtons Shift, int X, int Y) {
    if ((Shift & Qt::LeftButton) && (X != XX || Y != YY) && Flg) {
        if (!(systemMove && systemMove(*this))) following_ = true;
        Flg = false;
    }
}

bool TF_main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(event);
                followPress_ = m->globalPosition().toPoint();
                followStart_ = pos();
                const QPoint p = m->position().toPoint();
                Panel1MouseDown(m->button(), p.x(), p.y());
                return true;
            }
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(event);
                const QPoint p = m->position().toPoint();
                Panel1MouseMove(m->buttons(), p.x(), p.y());
                if (following_ && (m->buttons() & Qt::LeftButton))
                    move(followStart_ + m->globalPosition().toPoint() - followPress_);
                return true;
            }
            case QEvent::MouseButtonRelease:
                following_ = false;
                return true;
            default:
                break;
        }
    } else if (watched == Image1) {
        // Presses on the picture do not reach the strip.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick)
            return true;
    } else if (watched == SpeedButton1 || watched == SpeedButton2 || watched == SpeedButton6) {
        if (event->type() == QEvent::Enter)
            SpeedButtonMouseEnter(static_cast<QToolButton*>(watched));
        if (event->type() == QEvent::Leave)
            SpeedButtonMouseLeave(static_cast<QToolButton*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

// ---- toolbar ----

void TF_main::PageControl1Change() {
    showToolbarCaptions(activePage() == Tabsheet3 ? kListToolbar : kViewToolbar);
}

void TF_main::showToolbarCaptions(const ToolbarCaptions& captions) {
    SpeedButton3->setText(q(captions.openOrSave));
    SpeedButton4->setText(q(captions.clearOrInsert));
    SpeedButton5->setText(q(captions.exportOrDelete));
}

void TF_main::updateToolbarEnabled() {
    // While a batch runs nothing may start another one, clear the views or export them.
    const bool enabled = !batchRunning() || activePage() == Tabsheet3;
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5}) b->setEnabled(enabled);
}

void TF_main::SpeedButton3Click() {
    if (activePage() == Tabsheet3) {
        ListSave();
        return;
    }
    if (batchRunning()) return;
    const QStringList chosen = dialogs_.openFiles(
        this, q(kOpenDialogTitle),
        {QStringLiteral("AIとEPSファイル (*.ai *.eps)"), QStringLiteral("AIファイル (*.ai)"),
         QStringLiteral("EPSファイル (*.eps)"), QStringLiteral("全てのファイル (*)")});
    if (chosen.isEmpty()) return;
    std::vector<platform::Path> paths;
    for (const QString& f : chosen) paths.push_back(platform::pathFromText(f.toStdU16String()));
    runBatch(std::move(paths));
}

void TF_main::SpeedButton4Click() {
    if (activePage() == Tabsheet3) {
        ListInsert();
        return;
    }
    if (batchRunning()) return;
    for (int r = simple_.rowCount() - 1; r >= 1; --r) {
        simple_.clearRow(r);
        detail_.clearRow(r);
        check_.clearRow(r);
    }
    simple_.setRowCount(2);
    detail_.setRowCount(2);
    check_.setRowCount(2);
}

void TF_main::SpeedButton5Click() {
    if (activePage() == Tabsheet3) {
        ListDelete();
        return;
    }
    if (batchRunning()) return;
    const QString file = dialogs_.saveFile(this, q(kSaveDialogTitle), QStringLiteral("csv"));
    if (file.isEmpty()) return;
    const Table& view = activePage() == TabSheet1   ? simple_
                        : activePage() == TabSheet5 ? check_
                                                    : detail_;
    exportView(view, platform::pathFromText(file.toStdU16String()), cp());
}

void TF_main::CheckBox1Click() {
    if (CheckBox1->isChecked())
        options_.sendToWrite();
    else
        options_.sendToRemove();
}

// ---- conversion list ----

void TF_main::ListSave() {
    saveList(list_, listFile(), cp());
    dialogs_.information(this, boxTitle(), q(kListSaved));
}

void TF_main::ListInsert() {
    const int column = std::max(0, StringGrid2->currentIndex().column());
    insertListRow(list_, ActRow);
    StringGrid2->setCurrentCell(column, ActRow);
}

void TF_main::ListDelete() {
    if (ActRow < 1) ActRow = 1;
    if (!dialogs_.warningOkCancel(this, q(kWarningTitle),
                                  QString::fromStdU16String(deleteQuestion(list_, ActRow))))
        return;
    // Deleting the only entry empties it: the heading stays fixed above one blank entry.
    deleteListRow(list_, ActRow);
    // The grid keeps its current cell inside the list; ActRow follows what it shows.
    const int current = StringGrid2->currentTableRow();
    if (current >= 1) ActRow = current;
}

void TF_main::StringGrid2SelectCell(int, int ARow) { ActRow = ARow; }

// ---- batches ----

bool TF_main::runBatch(std::vector<platform::Path> paths) {
    if (worker_ || paths.empty()) return false;
    const auto n = static_cast<int>(paths.size());

    progress_->repaint();  // forgets anything noted for a batch that was let go
    // The worker starts first: its calls wait in the queue until the progress window
    // below is up, and the file is already being read while the window is built.
    worker_ = std::make_unique<BatchWorker>(
        this, std::move(paths), codePage(),
        QueuedCalls::Targets{progress_.get(), sink_.get(), sourceText_.get()},
        [this](bool ok, const QString& error) { endBatch(ok, error); });
    // The rows of a frame are shown together, with the progress window's repaint.
    holdBatchRows(true);
    F_Progress = new TF_Progress(this);
    F_Progress->bar()->setValue(0);
    F_Progress->bar()->setMaximum(6 * n);
    F_Progress->placeCentred();
    F_Progress->show();
    F_Progress->repaint();
    updateToolbarEnabled();
    return true;
}

void TF_main::holdBatchRows(bool hold) {
    for (StringGrid* g : {StringGrid1, StringGrid3, StringGrid4})
        g->tableModel()->holdNewRows(hold);
}

void TF_main::showBatchRows() {
    // Only the grid on show follows the batch frame by frame; the others take their rows
    // when their page is shown or the batch ends.
    for (StringGrid* g : {StringGrid1, StringGrid3, StringGrid4}) {
        if (!g->isVisible()) continue;
        g->tableModel()->holdNewRows(false);
        g->tableModel()->holdNewRows(true);
    }
}

void TF_main::stopBatch() {
    // The worker is let go, never waited for: its late calls are dropped.
    worker_.reset();
    holdBatchRows(false);
    delete F_Progress.data();
}

void TF_main::endBatch(bool ok, const QString& error) {
    stopBatch();
    updateToolbarEnabled();
    if (!ok) reportError(error);
    emit batchFinished(ok);
}

void TF_main::waitForBatch() {
    if (!worker_) return;
    QEventLoop loop;
    connect(this, &TF_main::batchFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

QString TF_main::sourceText() const {
    if (!source_) return {};
    try {
        return QString::fromStdU16String(source_->text());
    } catch (const std::exception&) {
        return {};  // the file went away since it was inspected
    }
}

void TF_main::fillMemo() {
    // Only when the page is really shown: the text of a large file is large.
    if (source_) Memo1->setPlainText(sourceText());
}

void TF_main::closeEvent(QCloseEvent* event) {
    // Ends at once, also during a batch.
    stopBatch();
    event->accept();
}

// ---- drag and drop ----

namespace {
std::vector<platform::Path> localPaths(const QMimeData* mime) {
    std::vector<platform::Path> out;
    if (!mime || !mime->hasUrls()) return out;
    for (const QUrl& u : mime->urls()) {
        if (!u.isLocalFile()) return {};
        out.push_back(platform::pathFromText(u.toLocalFile().toStdU16String()));
    }
    return out;
}
}  // namespace

void TF_main::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TF_main::dragMoveEvent(QDragMoveEvent* event) {
    if (!batchRunning() && !localPaths(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TF_main::dropEvent(QDropEvent* event) {
    if (batchRunning()) {
        event->ignore();
        return;
    }
    const auto paths = expandFolders(localPaths(event->mimeData()));
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    guarded([&] { runBatch(paths); });
}

}  // namespace morvane
