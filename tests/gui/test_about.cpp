// The about box, offscreen: version line, debug-mode gesture, hover colours, contact links.
#include "about/about_box.hpp"
#include "look/look.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <string>
#include <vector>

using namespace morvane;

namespace {

// Records what the gesture does to the main window.
struct FakeMainWindow : DebugModeTarget {
    QString titleText = normalTitle();
    bool listTabVisible = true;
    int calls = 0;
    QString title() const override { return titleText; }
    void setTitle(const QString& t) override {
        titleText = t;
        ++calls;
    }
    void setListTabVisible(bool v) override {
        listTabVisible = v;
        ++calls;
    }
};

void press(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    press(w, QEvent::MouseButtonPress, button, button, Qt::NoModifier);
    press(w, QEvent::MouseButtonRelease, button, Qt::NoButton, Qt::NoModifier);
}

QColor textColour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

const auto kAllKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

}  // namespace

TEST(AboutBox, VersionLine) {
    FakeMainWindow main;
    EXPECT_EQ(TF_inf(nullptr, main).versionLabel()->text(),
              QStringLiteral("Version " MORVANE_VERSION));  // the build's own version
    EXPECT_EQ(TF_inf(nullptr, main, [] { return std::optional<std::u16string>(); })
                  .versionLabel()
                  ->text(),
              "Version nothing");
    EXPECT_EQ(TF_inf(nullptr, main, [] { return std::optional<std::u16string>(u""); })
                  .versionLabel()
                  ->text(),
              "Version:0.0.0");  // a record without a FileVersion
}

TEST(AboutBox, TextsAndPlacement) {
    FakeMainWindow main;
    QWidget owner;
    owner.setGeometry(200, 150, 800, 600);
    TF_inf box(&owner, main);
    EXPECT_EQ(box.windowTitle(), "Infomation");
    EXPECT_EQ(box.size(), QSize(350, 212));
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.geometry().center(), owner.frameGeometry().center());
    EXPECT_EQ(box.nameLabel()->text(), "Morvane");
    EXPECT_EQ(box.emailLabel()->text(), QStringLiteral("Email : " MORVANE_MAKER_EMAIL));
    EXPECT_EQ(box.urlLabel()->text(), QStringLiteral("URL : " MORVANE_MAKER_URL));
    EXPECT_EQ(box.okButton()->text(), "OK");
    EXPECT_FALSE(box.logo()->pixmap().isNull());
    EXPECT_FALSE(box.banner()->pixmap().isNull());
    // Whatever font stands in for Arial, every line ends inside the frame's right edge, and
    // the two contact lines keep one size.
    for (const QLabel* l :
         {box.nameLabel(), box.versionLabel(), box.noticeLabel(), box.emailLabel(), box.urlLabel()})
        EXPECT_LT(l->geometry().right(), box.bevel()->geometry().right())
            << l->text().toStdString();
    EXPECT_EQ(box.emailLabel()->font().pixelSize(), box.urlLabel()->font().pixelSize());
}

TEST(AboutBox, GestureNeedsLeftButtonShiftCtrlAndAlt) {
    struct Case {
        const char* name;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        bool switches;
    };
    const std::vector<Case> cases = {
        {"all four", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, kAllKeys, true},
        {"second press of a double click", QEvent::MouseButtonDblClick, Qt::LeftButton,
         Qt::LeftButton, kAllKeys, true},
        {"right press while left held", QEvent::MouseButtonPress, Qt::RightButton,
         Qt::LeftButton | Qt::RightButton, kAllKeys, true},
        {"extra Meta key", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
         kAllKeys | Qt::MetaModifier, true},
        {"no Alt", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
         Qt::ShiftModifier | Qt::ControlModifier, false},
        {"no Ctrl", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
         Qt::ShiftModifier | Qt::AltModifier, false},
        {"no Shift", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier | Qt::AltModifier, false},
        {"right button only", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, kAllKeys,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMainWindow main;
        TF_inf box(nullptr, main);
        press(box.logo(), c.type, c.button, c.buttons, c.mods);
        if (!c.switches) {
            EXPECT_EQ(main.calls, 0);
            EXPECT_EQ(main.titleText, normalTitle());
            continue;
        }
        // First switch: debug title, the list's tab shown.
        EXPECT_EQ(main.titleText, debugTitle());
        EXPECT_TRUE(main.listTabVisible);
        // Second: normal title again, and now the list's tab is hidden.
        press(box.logo(), c.type, c.button, c.buttons, c.mods);
        EXPECT_EQ(main.titleText, normalTitle());
        EXPECT_FALSE(main.listTabVisible);
        // Third: debug again with the tab back.
        press(box.logo(), c.type, c.button, c.buttons, c.mods);
        EXPECT_EQ(main.titleText, debugTitle());
        EXPECT_TRUE(main.listTabVisible);
    }
}

TEST(AboutBox, AnyTitleOtherThanTheNormalOneCountsAsDebug) {
    FakeMainWindow main;
    main.titleText = QStringLiteral("Morvane");  // without the five ideographic spaces
    TF_inf box(nullptr, main);
    press(box.logo(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, kAllKeys);
    EXPECT_EQ(main.titleText, normalTitle());
    EXPECT_FALSE(main.listTabVisible);
    EXPECT_EQ(normalTitle(), QString::fromUtf8("　　　　　Morvane"));
    EXPECT_EQ(debugTitle(), QString::fromUtf8("　　　　　Debug Mode"));
}

TEST(AboutBox, ContactLinesTurnYellowUnderTheMouse) {
    FakeMainWindow main;
    TF_inf box(nullptr, main);
    const QColor yellow(255, 255, 0), white(255, 255, 255);
    for (QLabel* l : {box.emailLabel(), box.urlLabel()}) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_EQ(textColour(l), white);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(l, &enter);
        EXPECT_EQ(textColour(l), yellow);
        EXPECT_EQ(textColour(l == box.emailLabel() ? box.urlLabel() : box.emailLabel()), white);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(l, &leave);
        EXPECT_EQ(textColour(l), white);
    }
    EXPECT_EQ(textColour(box.versionLabel()), white);
}

TEST(AboutBox, ContactLinesOpenMailAndWebPage) {
    FakeMainWindow main;
    std::vector<QUrl> opened;
    TF_inf box(nullptr, main, {}, [&](const QUrl& u) { opened.push_back(u); });
    click(box.emailLabel());
    click(box.urlLabel());
    click(box.emailLabel(), Qt::RightButton);  // not a click in the sense of OnClick
    click(box.versionLabel());                 // not a link
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:" MORVANE_MAKER_EMAIL)));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral(MORVANE_MAKER_URL)));
}

// The desktop's own handlers (ShellExecuteW on Windows, xdg-open elsewhere) would start the
// user's mail program and browser: this runs only where MORVANE_URL_LOG names the file a
// recorder standing in for them appends its arguments to, as .ci/windows-gui.sh does.
TEST(AboutBox, ContactLinesReachTheDesktopsHandler) {
    const QString log = qEnvironmentVariable("MORVANE_URL_LOG");
    if (log.isEmpty()) GTEST_SKIP() << "MORVANE_URL_LOG is not set";
    QFile::remove(log);
    FakeMainWindow main;
    TF_inf box(nullptr, main);
    click(box.emailLabel());
    click(box.urlLabel());
    QStringList want{QStringLiteral("mailto:" MORVANE_MAKER_EMAIL),
                     QStringLiteral(MORVANE_MAKER_URL)};
    want.sort();  // the two handlers may finish in either order
    QStringList got;
    for (int i = 0; i < 200 && got.size() < want.size(); ++i) {
        QThread::msleep(100);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            got = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    got.sort();
    EXPECT_EQ(got, want);
}

TEST(AboutBox, OkClosesAndEscapeDoesNot) {
    FakeMainWindow main;
    TF_inf box(nullptr, main);
    box.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &esc);
    EXPECT_TRUE(box.isVisible());
    box.okButton()->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Rejected);
}

namespace {
// A main window as the version button sees it.
struct FakeWindow : QWidget, DebugModeTarget {
    QString caption = normalTitle();
    bool listTab = true;
    QString title() const override { return caption; }
    void setTitle(const QString& t) override { caption = t; }
    void setListTabVisible(bool v) override { listTab = v; }
};
}  // namespace

TEST(AboutBox, ShownModallyOverTheOwnerAndGoneWhenClosed) {
    FakeWindow owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    bool wasOpen = false;
    QTimer::singleShot(0, [&] {
        if (!F_inf) {  // still end the modal loop so the test cannot hang
            ADD_FAILURE() << "F_inf not set while the box is open";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TF_inf*>(w)) d->reject();
            return;
        }
        wasOpen = F_inf->isVisible() && F_inf->isModal() && F_inf->parentWidget() == &owner;
        // The gesture reaches the window while the box is up, and the box stays open.
        press(F_inf->logo(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, kAllKeys);
        EXPECT_TRUE(F_inf->isVisible());
        F_inf->okButton()->click();
    });
    showAboutBox(&owner, owner);
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(F_inf, nullptr);
    EXPECT_EQ(owner.caption, debugTitle());
    EXPECT_TRUE(owner.listTab);
    EXPECT_TRUE(owner.findChildren<TF_inf*>().isEmpty());  // destroyed, not just hidden
}
