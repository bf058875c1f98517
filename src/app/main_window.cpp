#include "app/main_window.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSizeGrip>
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
#include "app/settings.hpp"
#include "convlist/convlist.hpp"
#include "export/csv_export.hpp"
#include "look/look.hpp"
#include "versions/versions.hpp"

namespace morvane {

namespace {

const QColor kBackground(50, 50, 50);
const QColor kBtnFace(240, 240, 240);
const QColor kAppWorkSpace(171, 171, 171);
const QColor kCheckWarning(255, 226, 170);  // soft amber: catches the eye, keeps text readable
const QColor kEditedText(0, 70, 200);       // a value typed by hand, not found in the file
// Today's window, the smallest it gets.
constexpr QSize kLeastSize(750, 310);

QString q(const char16_t* s) { return QString::fromStdU16String(s); }

QToolButton* speedButton(QWidget* parent, const QString& caption, const QFont& font) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setFont(font);
    b->setFocusPolicy(Qt::NoFocus);  // the toolbar's own buttons take Tab; see buildToolbar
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

QString tooltip(const ToolbarButton& b) {
    return *b.shortcut ? q(b.caption) + QStringLiteral(" (") + q(b.shortcut) + u')' : QString();
}

// A strip along an edge of the frameless window, or a corner: pressed, it resizes the
// window, by the system where it can, else by following the mouse.
class FrameEdge : public QWidget {
public:
    FrameEdge(QWidget* window, Qt::Edges edges) : QWidget(window), edges_(edges) {
        const bool horizontal = edges == Qt::LeftEdge || edges == Qt::RightEdge;
        const bool vertical = edges == Qt::TopEdge || edges == Qt::BottomEdge;
        const bool falling =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        setCursor(horizontal ? Qt::SizeHorCursor
                  : vertical ? Qt::SizeVerCursor
                  : falling  ? Qt::SizeFDiagCursor
                             : Qt::SizeBDiagCursor);
    }
    // Over the margins around the pages and the strips' outer pixels: 3 pixels along a
    // side, 8 square at a corner.
    void place(QSize window) {
        constexpr int side = 3, corner = 8;
        const bool left = edges_ & Qt::LeftEdge, right = edges_ & Qt::RightEdge;
        const bool top = edges_ & Qt::TopEdge, bottom = edges_ & Qt::BottomEdge;
        const int w = left || right ? (top || bottom ? corner : side) : window.width() - 2 * corner;
        const int h =
            top || bottom ? (left || right ? corner : side) : window.height() - 2 * corner;
        setGeometry(left    ? 0
                    : right ? window.width() - w
                            : corner,
                    top      ? 0
                    : bottom ? window.height() - h
                             : corner,
                    w, h);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        QWindow* h = window()->windowHandle();
        if (h && h->startSystemResize(edges_)) return;
        following_ = true;
        press_ = e->globalPosition().toPoint();
        start_ = window()->geometry();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!following_ || !(e->buttons() & Qt::LeftButton)) return;
        const QPoint d = e->globalPosition().toPoint() - press_;
        const QSize least = window()->minimumSize();
        QRect g = start_;
        if (edges_ & Qt::LeftEdge)
            g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - least.width()));
        if (edges_ & Qt::RightEdge)
            g.setRight(std::max(g.right() + d.x(), g.left() - 1 + least.width()));
        if (edges_ & Qt::TopEdge)
            g.setTop(std::min(g.top() + d.y(), g.bottom() + 1 - least.height()));
        if (edges_ & Qt::BottomEdge)
            g.setBottom(std::max(g.bottom() + d.y(), g.top() - 1 + least.height()));
        window()->setGeometry(g);
    }
    void mouseReleaseEvent(QMouseEvent*) override { following_ = false; }

private:
    Qt::Edges edges_;
    bool following_ = false;
    QPoint press_;
    QRect start_;
};

// Column widths as kept: "350,200,160".
QString widthsText(const std::vector<int>& widths) {
    QStringList parts;
    for (int w : widths) parts << QString::number(w);
    return parts.join(u',');
}

// Kept widths over the defaults, column by column; a view that gained columns keeps the
// defaults of the new ones, and a width no screen could show is not taken.
std::vector<int> keptWidths(const QString& kept, std::vector<int> widths) {
    const QStringList parts = kept.split(u',', Qt::SkipEmptyParts);
    for (std::size_t c = 0; c < widths.size() && c < static_cast<std::size_t>(parts.size()); ++c) {
        bool ok = false;
        const int w = parts[static_cast<qsizetype>(c)].trimmed().toInt(&ok);
        if (ok && w >= 0 && w <= 4000) widths[c] = w;
    }
    return widths;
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
      codePage_(options_.codePage),
      settings_(options_.settings) {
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
    if (!options_.showInFolder) options_.showInFolder = platform::showInFolder;
    // The list as it is when a batch ends converts its rows; a failing file keeps its row.
    sink_ = std::make_unique<ViewsSink>(simple_, detail_, list_, &check_, CheckRules{}, &fileRows_);
    progress_ = std::make_unique<BatchProgress>(*this);
    sourceText_ = std::make_unique<SourceText>(*this);
    buildLayout();
    // Before anything can fail: the files given at start are marked by it.
    restoreCheckRules();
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
    setMinimumSize(kLeastSize);
    resize(kLeastSize);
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
    buildFrameEdges();
    connectControls();
    addShortcuts();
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
    // Reached with Tab and pressed with Space; the mouse leaves the focus where it was.
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5})
        b->setFocusPolicy(Qt::TabFocus);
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
    row->addSpacing(18 - row->spacing());
    row->addWidget(buildCheckTools());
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

QWidget* TF_main::buildCheckTools() {
    // Shown with the チェック page only.
    checkTools_ = new QWidget(Panel5);
    problemsOnly_ = new QCheckBox(q(kProblemsOnly), checkTools_);
    problemsOnly_->setFocusPolicy(Qt::StrongFocus);
    problemsOnly_->setToolTip(QStringLiteral("注意の印がある行だけを表示します。"));
    setTextColour(problemsOnly_, Qt::white);
    auto* opensLabel = new QLabel(q(kOpensLabel), checkTools_);
    setTextColour(opensLabel, Qt::white);
    opens_ = new QComboBox(checkTools_);
    for (const NamedVersion& v : namedVersions())
        opens_->addItem(QString::fromStdU16String(std::u16string(v.name)));
    opens_->setMaxVisibleItems(16);
    // Dark text on a light box, not the toolbar's white on dark.
    setTextColour(opens_, Qt::black);
    QPalette light = opens_->palette();
    light.setColor(QPalette::Button, kBtnFace);
    opens_->setPalette(light);
    opens_->setFocusPolicy(Qt::StrongFocus);
    opens_->setToolTip(
        QStringLiteral("店の Illustrator で開ける一番新しい形式です。これより新しい形式で保存された"
                       "ファイルに印を付けます。"));
    opens_->setAccessibleName(q(kOpensLabel));
    opensLabel->setBuddy(opens_);
    auto* row = new QHBoxLayout(checkTools_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(opensLabel);
    row->addWidget(opens_);
    row->addSpacing(12);
    row->addWidget(problemsOnly_);
    checkTools_->hide();
    return checkTools_;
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
    for (StringGrid* g : {StringGrid1, StringGrid3, StringGrid4}) {
        const bool check = g == StringGrid4;
        // Cells that need a look get a soft warning colour and say why; a file that could
        // not be read is marked so on every view.
        g->tableModel()->setCellNotes(
            [this, check](int row, const std::vector<std::u16string>& texts) {
                return rowMarks(row, texts, check);
            },
            kCheckWarning);
        g->tableModel()->setRowTips([this](int row) { return fullPath(row); });
        g->tableModel()->markEdits(kEditedText);
        g->allowSorting();
        g->setContextMenuPolicy(Qt::CustomContextMenu);
    }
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

void TF_main::buildFrameEdges() {
    for (const Qt::Edges e :
         {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
          Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
          Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        edges_.push_back(new FrameEdge(this, e));
    grip_ = new QSizeGrip(this);
    // Light dots on the dark frame.
    QPalette light = grip_->palette();
    light.setColor(QPalette::Dark, QColor(150, 150, 150));
    light.setColor(QPalette::Light, QColor(90, 90, 90));
    grip_->setPalette(light);
}

void TF_main::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFrameEdges();
}

void TF_main::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) placeFrameEdges();
}

void TF_main::placeFrameEdges() {
    for (QWidget* edge : edges_) {
        static_cast<FrameEdge*>(edge)->place(size());
        edge->setVisible(!isMaximized());
        edge->raise();
    }
    const QSize g = grip_->sizeHint();
    grip_->setGeometry(width() - g.width() - 1, height() - g.height() - 1, g.width(), g.height());
    grip_->setVisible(!isMaximized());
    grip_->raise();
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
    for (StringGrid* g : {StringGrid1, StringGrid3, StringGrid4})
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& at) { showRowMenu(g, at); });
    connect(problemsOnly_, &QCheckBox::toggled, this, [this](bool on) {
        StringGrid4->setRowFilter(
            on ? std::function<bool(int)>([this](int row) { return checkRowMarked(row); })
               : std::function<bool(int)>());
    });
    // A cell corrected by hand corrects its row's 注意 too, as it does the cell's mark.
    connect(StringGrid4->tableModel(), &TableModel::cellEdited, this, [this](int column, int row) {
        if (column != kCheckNotes) updateCheckNotes(row);
    });
    connect(opens_, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { guarded([this, name] { setOpens(name); }); });
}

void TF_main::addShortcuts() {
    auto add = [this](QKeySequence keys, std::function<void()> action) {
        auto* s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, [this, action] { guarded(action); });
    };
    // The buttons act as their captions say: the view's actions off the list's page.
    add(QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        if (activePage() != Tabsheet3) SpeedButton3->click();
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        if (activePage() != Tabsheet3) SpeedButton5->click();
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (activePage() == Tabsheet3) SpeedButton3->click();
    });
    // Between the tabs shown, round.
    auto nextTab = [this](int step) {
        const int n = PageControl1->count();
        for (int i = 1; i < n; ++i) {
            const int t = ((PageControl1->currentIndex() + step * i) % n + n) % n;
            if (PageControl1->isTabVisible(t)) return PageControl1->setCurrentIndex(t);
        }
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Tab), [nextTab] { nextTab(1); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [nextTab] { nextTab(-1); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [nextTab] { nextTab(-1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
    add(QKeySequence(Qt::ALT | Qt::Key_F4), [this] { close(); });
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

void TF_main::showAsLeft() {
    if (!settings_) return showCentred();
    const QRect place = settings_->get(kWindowPlace);
    // Its title strip must be on a screen that is still there, and the window fit it.
    const QScreen* screen =
        place.isValid() ? QGuiApplication::screenAt(place.topLeft() + QPoint(place.width() / 2, 15))
                        : nullptr;
    if (!screen) return showCentred();
    const QRect area = screen->availableGeometry();
    QRect g(place.topLeft(), place.size().expandedTo(minimumSize()).boundedTo(area.size()));
    g.moveLeft(std::clamp(g.left(), area.left(), area.right() + 1 - g.width()));
    g.moveTop(std::clamp(g.top(), area.top(), area.bottom() + 1 - g.height()));
    setGeometry(g);
    if (settings_->get(kWindowMaximised))
        showMaximized();
    else
        show();
}

void TF_main::saveSettings() {
    if (!settings_) return;
    settings_->set(kWindowMaximised, isMaximized());
    settings_->set(kWindowPlace, isMaximized() ? normalGeometry() : geometry());
    settings_->set(kSimpleWidths, widthsText(StringGrid1->columnWidths()));
    settings_->set(kDetailWidths, widthsText(StringGrid3->columnWidths()));
    settings_->set(kCheckWidths, widthsText(StringGrid4->columnWidths()));
    settings_->save();
}

void TF_main::restoreCheckRules() {
    QString opens = q(CheckRules{}.opens.c_str());
    if (settings_) {
        // A name the table does not know (a setting from elsewhere) leaves the default.
        const QString kept = settings_->get(kCheckOpens);
        if (opens_->findText(kept) >= 0) opens = kept;
    }
    rules_.opens = opens.toStdU16String();
    sink_->setRules(rules_);
    const QSignalBlocker block(opens_);
    opens_->setCurrentText(opens);
}

void TF_main::setOpens(const QString& name) {
    if (name.isEmpty() || name.toStdU16String() == rules_.opens) return;
    rules_.opens = name.toStdU16String();
    sink_->setRules(rules_);
    if (settings_) {
        settings_->set(kCheckOpens, name);
        settings_->save();
    }
    // The rows shown follow: their 注意 from their cells as they are now. A file that
    // could not be read keeps its reason, and a 注意 typed by hand stays.
    for (int r = 1; r < check_.rowCount(); ++r) updateCheckNotes(r);
    StringGrid4->tableModel()->notesChanged();
    StringGrid4->refilter();
}

void TF_main::updateCheckNotes(int tableRow) {
    const auto r = static_cast<std::size_t>(tableRow);
    if (r >= fileRows_.size() || fileRows_[r].path.empty() || !fileRows_[r].failure.empty() ||
        StringGrid4->tableModel()->edited(kCheckNotes, tableRow))
        return;
    std::u16string notes = checkNotes(check_.row(tableRow), rules_);
    if (notes != check_.cell(kCheckNotes, tableRow))
        check_.setCell(kCheckNotes, tableRow, std::move(notes));
}

bool TF_main::checkRowMarked(int tableRow) const {
    if (!check_.cell(kCheckNotes, tableRow).empty()) return true;
    for (const auto& why : StringGrid4->tableModel()->notes(tableRow))
        if (!why.empty()) return true;
    return false;
}

void TF_main::restoreColumnWidths() {
    if (!settings_) return;
    StringGrid1->setColumnWidths(
        keptWidths(settings_->get(kSimpleWidths), StringGrid1->columnWidths()));
    StringGrid3->setColumnWidths(
        keptWidths(settings_->get(kDetailWidths), StringGrid3->columnWidths()));
    StringGrid4->setColumnWidths(
        keptWidths(settings_->get(kCheckWidths), StringGrid4->columnWidths()));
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
        // The columns of old fit the window's 750 pixels; the new ones are scrolled to.
        StringGrid4->setColumnWidths({150, 195, 60, 135, 75, 120, 160, 40, 100, 75, 120, 80, 480});
        restoreColumnWidths();

        if (options_.sendToExists()) {
            {
                const QSignalBlocker block(CheckBox1);
                CheckBox1->setChecked(true);
            }
            // Ticking rewrites the registration for this executable.
            CheckBox1Click();
        }

        // Without mrv.ini the built-in list names Illustrator's formats; 保存 writes it.
        TextEncoding encoding = TextEncoding::Ansi;
        try {
            if (loadList(list_, listFile(), cp(), &encoding) == ListLoad::Missing)
                loadBuiltInList(list_);
            else
                listEncoding_ = encoding;
        } catch (const Error& e) {
            throw Error(listUnreadable(listFile(), e.what()));
        }
        {
            const QSignalBlocker block(StringGrid2);
            StringGrid2->setCurrentCell(0, 1);
        }

        if (!options_.arguments.empty()) {
            inspectPaths(options_.arguments);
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
            case QEvent::MouseButtonDblClick:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                    Flg = false;
                    isMaximized() ? showNormal() : showMaximized();
                }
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
    checkTools_->setVisible(activePage() == TabSheet5);
}

void TF_main::showToolbarCaptions(const ToolbarCaptions& captions) {
    for (const auto& [button, b] : {std::pair{SpeedButton3, captions.openOrSave},
                                    std::pair{SpeedButton4, captions.clearOrInsert},
                                    std::pair{SpeedButton5, captions.exportOrDelete}}) {
        button->setText(q(b.caption));
        button->setToolTip(tooltip(b));
    }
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
    // In file order first: a sorted view would sort again at every cell cleared.
    for (StringGrid* g : {StringGrid1, StringGrid3, StringGrid4}) g->showTableOrder();
    for (Table* t : {&simple_, &detail_, &check_}) {
        t->setRowCount(2);
        t->clearRow(1);
    }
    fileRows_.clear();
    for (StringGrid* g : {StringGrid1, StringGrid3, StringGrid4}) g->refilter();
}

void TF_main::SpeedButton5Click() {
    if (activePage() == Tabsheet3) {
        ListDelete();
        return;
    }
    if (batchRunning()) return;
    StringGrid* grid = activeGrid();
    if (!grid) grid = StringGrid3;  // the source page exports the detail view
    QString suggested = suggestedExport(*grid);
    for (;;) {
        const QString file = dialogs_.saveFile(
            this, q(kSaveDialogTitle),
            {QStringLiteral("CSV ファイル (*.csv)"), QStringLiteral("全てのファイル (*)")},
            suggested);
        if (file.isEmpty()) return;
        const platform::Path target = platform::pathFromText(file.toStdU16String());
        std::error_code ec;
        const bool exists = std::filesystem::exists(target, ec);
        if (const QString refused = exists ? exportRefusal(target) : QString(); !refused.isEmpty())
            return dialogs_.warning(this, q(kWarningTitle), refused);
        if (exists &&
            !dialogs_.question(
                this, q(kOverwriteTitle),
                QString::fromStdU16String(platform::fileNameOf(platform::pathText(target))) +
                    QStringLiteral(" は既に存在します。\r上書きしますか?"))) {
            suggested = file;  // the dialog again, at the name chosen
            continue;
        }
        try {
            exportView(shownView(*grid), target, cp());
        } catch (const Error& e) {
            throw Error("CSV ファイル \"" + platform::shownPath(target) + "\" に書き込めません。" +
                        e.what());
        }
        return;
    }
}

StringGrid* TF_main::activeGrid() const {
    QWidget* p = activePage();
    return p == TabSheet1   ? StringGrid1
           : p == TabSheet2 ? StringGrid3
           : p == TabSheet5 ? StringGrid4
                            : nullptr;
}

Table TF_main::shownView(const StringGrid& grid) const {
    const Table& t = grid.table();
    const int last = t.rowCount() - 1;
    std::vector<int> rows = grid.shownTableRows();
    std::erase(rows, last);
    Table out(t.columnCount(), static_cast<int>(rows.size()) + 2);
    out.setRow(0, t.row(0));
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.setRow(static_cast<int>(i) + 1, t.row(rows[i]));
    out.setRow(out.rowCount() - 1, t.row(last));
    return out;
}

QString TF_main::suggestedExport(const StringGrid& grid) const {
    // The folder every file shown lies in (the nearest they share).
    std::optional<platform::Path> folder;
    for (int row : grid.shownTableRows()) {
        const std::u16string file = fullPath(row);
        if (file.empty()) continue;
        const platform::Path dir = platform::pathFromText(file).parent_path();
        if (!folder) {
            folder = dir;
            continue;
        }
        platform::Path common;
        for (auto a = folder->begin(), b = dir.begin();
             a != folder->end() && b != dir.end() && *a == *b; ++a, ++b)
            common /= *a;
        folder = common;
    }
    const QString page = PageControl1->tabText(PageControl1->indexOf(grid.parentWidget()));
    if (!folder || folder->empty()) return page + QStringLiteral(".csv");
    const platform::Path name = folder->filename();
    const QString stem =
        name.empty() ? page : QString::fromStdU16String(platform::pathText(name)) + u'_' + page;
    return QString::fromStdU16String(platform::pathText(
        *folder / platform::pathFromText((stem + QStringLiteral(".csv")).toStdU16String())));
}

QString TF_main::exportRefusal(const platform::Path& target) const {
    std::vector<platform::Path> files;
    for (const FileRow& r : fileRows_)
        if (!r.path.empty()) files.push_back(r.path);
    const auto refused = overwriteRefusal("CSV ファイル \"" + platform::shownPath(target) + "\" ",
                                          target, files, "調べたファイル", listFile());
    return refused ? QString::fromStdString(*refused) : QString();
}

void TF_main::CheckBox1Click() {
    if (CheckBox1->isChecked())
        options_.sendToWrite();
    else
        options_.sendToRemove();
}

// ---- conversion list ----

void TF_main::ListSave() {
    // A list read from a file is saved as it came; a new one as its characters allow.
    if (!listEncoding_) listEncoding_ = newListEncoding(list_, cp());
    try {
        saveList(list_, listFile(), cp(), *listEncoding_);
    } catch (const Error& e) {
        throw Error("変換リスト \"" + platform::shownPath(listFile()) + "\" を保存できません。" +
                    e.what());
    }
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

bool TF_main::inspectPaths(const std::vector<platform::Path>& paths) {
    if (worker_) return false;
    batchFailures_.clear();
    // Folders that cannot be read are listed with the files at the batch's end.
    std::vector<platform::Path> files = expandFolders(
        paths, [this](const Error& e) { batchFailures_ << QString::fromUtf8(e.what()); });
    if (files.empty()) {
        if (batchFailures_.isEmpty())
            dialogs_.warning(isVisible() ? this : nullptr, q(kWarningTitle), q(kNothingToInspect));
        else
            reportFailures();
        return false;
    }
    return runBatch(std::move(files));
}

bool TF_main::runBatch(std::vector<platform::Path> paths) {
    if (worker_ || paths.empty()) return false;
    const auto n = static_cast<int>(paths.size());
    batchFirstRow_ = simple_.rowCount() - 1;
    for (Table* t : {&simple_, &detail_, &check_}) t->reserveRows(simple_.rowCount() + n);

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
    connect(F_Progress, &TF_Progress::stopRequested, this, &TF_main::requestStop);
    F_Progress->show();
    // Esc reaches it.
    F_Progress->activateWindow();
    F_Progress->repaint();
    updateToolbarEnabled();
    return true;
}

void TF_main::requestStop() {
    if (worker_) worker_->requestStop();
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
    if (isVisible()) activateWindow();
    if (!ok) reportError(error);
    reportFailures();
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

void TF_main::reportFailures() {
    // The files of this batch that could not be read, after what failed before them.
    QStringList failures = batchFailures_;
    batchFailures_.clear();
    for (std::size_t r = static_cast<std::size_t>(std::max(batchFirstRow_, 0));
         r < fileRows_.size(); ++r)
        if (!fileRows_[r].failure.empty())
            failures << QString::fromStdU16String(fileRows_[r].failure);
    batchFirstRow_ = static_cast<int>(fileRows_.size());
    if (failures.isEmpty()) return;
    dialogs_.warningList(
        isVisible() ? this : nullptr, boxTitle(),
        QStringLiteral("%1 件のファイルを調べられませんでした。").arg(failures.size()), failures);
}

std::vector<std::u16string> TF_main::rowMarks(int tableRow,
                                              const std::vector<std::u16string>& texts,
                                              bool check) const {
    const auto r = static_cast<std::size_t>(tableRow);
    if (r < fileRows_.size() && !fileRows_[r].failure.empty())
        return std::vector<std::u16string>(texts.size(), fileRows_[r].failure);
    return check ? checkWarnings(texts, rules_) : std::vector<std::u16string>();
}

std::u16string TF_main::fullPath(int tableRow) const {
    const auto r = static_cast<std::size_t>(tableRow);
    if (tableRow < 0 || r >= fileRows_.size() || fileRows_[r].path.empty()) return {};
    std::error_code ec;
    const platform::Path full = std::filesystem::absolute(fileRows_[r].path, ec);
    return platform::pathText(ec ? fileRows_[r].path : full);
}

std::unique_ptr<QMenu> TF_main::rowMenu(StringGrid* grid, const QModelIndex& at) {
    const int row = grid->tableRow(at);
    if (fullPath(row).empty()) return nullptr;
    const platform::Path file = fileRows_[static_cast<std::size_t>(row)].path;
    // The selected rows' paths, in the order shown, when the row is one of them; else its own.
    std::vector<int> shown;
    for (const QModelIndex& i : grid->selectionModel()->selectedIndexes()) shown.push_back(i.row());
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    if (!std::binary_search(shown.begin(), shown.end(), at.row())) shown = {at.row()};
    QStringList paths;
    for (int r : shown)
        if (const std::u16string p = fullPath(grid->tableRow(grid->model()->index(r, 0)));
            !p.empty())
            paths << QString::fromStdU16String(p);

    auto menu = std::make_unique<QMenu>(this);
    connect(menu->addAction(q(kOpenFolder)), &QAction::triggered, this,
            [this, file] { guarded([&] { options_.showInFolder(file); }); });
    connect(menu->addAction(q(kCopyPath)), &QAction::triggered, this,
            [paths] { QGuiApplication::clipboard()->setText(paths.join(u'\n')); });
    return menu;
}

void TF_main::showRowMenu(StringGrid* grid, const QPoint& at) {
    if (auto menu = rowMenu(grid, grid->indexAt(at))) menu->exec(grid->viewport()->mapToGlobal(at));
}

void TF_main::closeEvent(QCloseEvent* event) {
    // Ends at once, also during a batch: the batch is asked to stop and let go.
    requestStop();
    stopBatch();
    saveSettings();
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
    const auto paths = localPaths(event->mimeData());
    if (batchRunning() || paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    guarded([&] { inspectPaths(paths); });
}

}  // namespace morvane
