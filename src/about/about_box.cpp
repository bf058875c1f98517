#include "about/about_box.hpp"

#include "look/look.hpp"
#include "platform/platform.hpp"

#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <initializer_list>

namespace morvane {
namespace {

const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);

// Without Arial or its metric twins a wider font may take over: lines of one group then
// shrink together until each ends left of right.
void fitLabels(std::initializer_list<QLabel*> labels, int right) {
    auto overflows = [&] {
        for (QLabel* l : labels)
            if (l->x() + l->sizeHint().width() - 1 > right) return true;
        return false;
    };
    while (overflows() && (*labels.begin())->font().pixelSize() > 8) {
        for (QLabel* l : labels) {
            QFont f = l->font();
            f.setPixelSize(f.pixelSize() - 1);
            l->setFont(f);
        }
    }
    for (QLabel* l : labels) l->adjustSize();
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();  // labels size themselves to their text
    return label;
}

}  // namespace

TF_inf::TF_inf(QWidget* owner, DebugModeTarget& target, VersionSource version, UrlOpener openUrl)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      target_(target),
      openUrl_(std::move(openUrl)) {
    if (!version) version = platform::versionString;
    if (!openUrl_) {
        openUrl_ = [](const QUrl& url) { platform::openUrl(url.toString().toStdU16String()); };
    }
    setUpFrame();
    // Creation order is stacking order: the bevel lies under the contact lines and banner.
    buildBevel();
    buildTexts();
    buildPictures();
    buildButton();
    showVersion(version());
    fitTexts();
    if (owner) move(owner->frameGeometry().center() - rect().center());
}

void TF_inf::setUpFrame() {
    setObjectName(QStringLiteral("F_inf"));
    setWindowTitle(QStringLiteral("Infomation"));
    setFixedSize(350, 212);
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, kWhite);
    setPalette(pal);
    setAutoFillBackground(true);
}

void TF_inf::buildBevel() {
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(22, 92, 307, 61);
    // Lowered: shadow on the top and left edges, highlight on the bottom and right.
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette bevel = Bevel1->palette();
    bevel.setColor(QPalette::Light, QColor(255, 255, 255));
    bevel.setColor(QPalette::Dark, QColor(128, 128, 128));
    Bevel1->setPalette(bevel);
}

void TF_inf::buildTexts() {
    Label1 = new QLabel(QStringLiteral("Morvane"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = font();
    big.setPixelSize(19);
    Label1->setFont(big);
    Label1->move(103, 32);
    Label1->adjustSize();

    Label2 = makeLabel(this, "Label2", QString(), 168, 56);  // showVersion fills it
    Label3 = makeLabel(this, "Label3", QStringLiteral(MORVANE_MAKER_NOTICE), 141, 70);
    Label4 = makeLabel(this, "Label4",
                       QStringLiteral("Email : ") + QStringLiteral(MORVANE_MAKER_EMAIL), 134, 110);
    Label5 = makeLabel(this, "Label5", QStringLiteral("URL : ") + QStringLiteral(MORVANE_MAKER_URL),
                       134, 126);
    for (QLabel* l : {Label4, Label5}) l->installEventFilter(this);
}

void TF_inf::buildPictures() {
    const qreal dpr = devicePixelRatioF();
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(28, 108, 100, 30);
    Image2->setPixmap(artwork(QStringLiteral("banner"), QSize(100, 30), dpr));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(38, 32, 50, 50);
    Image1->setPixmap(logoPixmap(50, dpr));
    Image1->installEventFilter(this);
}

void TF_inf::buildButton() {
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(145, 166, 65, 23);
    Button1->setPalette(QPalette());  // an ordinary button, not white on black
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_inf::Button1Click);
    Button1->setFocus();
}

void TF_inf::showVersion(const std::optional<std::u16string>& version) {
    Label2->setText(QString::fromStdU16String(platform::versionLabel(version)));
    Label2->adjustSize();
}

void TF_inf::fitTexts() {
    const int inside = Bevel1->geometry().right() - Bevel1->frameWidth();
    fitLabels({Label1}, inside);
    fitLabels({Label2, Label3}, inside);
    fitLabels({Label4, Label5}, inside);
}

void TF_inf::Button1Click() { reject(); }

void TF_inf::LabelClick(QLabel* sender) {
    if (sender->objectName() == QLatin1String("Label4"))
        openUrl_(QUrl(QStringLiteral("mailto:") + QStringLiteral(MORVANE_MAKER_EMAIL)));
    else
        openUrl_(QUrl(QStringLiteral(MORVANE_MAKER_URL)));
}

void TF_inf::LabelMouseEnter(QLabel* sender) { setTextColour(sender, kYellow); }

void TF_inf::LabelMouseLeave(QLabel* sender) { setTextColour(sender, kWhite); }

void TF_inf::Image1MouseDown(const QMouseEvent& event) {
    // Which button caused the press is not examined; more keys or buttons do not hurt.
    const auto keys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (!(event.buttons() & Qt::LeftButton) || (event.modifiers() & keys) != keys) return;
    if (target_.title() == normalTitle()) {
        target_.setListTabVisible(true);
        target_.setTitle(debugTitle());
    } else {
        target_.setListTabVisible(false);
        target_.setTitle(normalTitle());
    }
}

bool TF_inf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1) {
        // The second press of a double click is a press too.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            Image1MouseDown(*static_cast<QMouseEvent*>(event));
        return false;
    }
    auto* label = qobject_cast<QLabel*>(watched);
    if (label != Label4 && label != Label5) return false;
    switch (event->type()) {
        case QEvent::Enter:
            LabelMouseEnter(label);
            break;
        case QEvent::Leave:
            LabelMouseLeave(label);
            break;
        case QEvent::MouseButtonRelease: {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton && label->rect().contains(me->position().toPoint()))
                LabelClick(label);
            break;
        }
        default:
            break;
    }
    return false;
}

void TF_inf::keyPressEvent(QKeyEvent* event) {
    // OK is no cancel button: Escape does not close the box.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

TF_inf* F_inf = nullptr;

void showAboutBox(QWidget* owner, DebugModeTarget& target) {
    TF_inf box(owner, target);
    F_inf = &box;
    struct Forget {
        ~Forget() { F_inf = nullptr; }
    } forget;
    box.exec();
}

}  // namespace morvane
