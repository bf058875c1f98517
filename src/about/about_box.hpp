// The about box TF_inf: version, maker's contact lines and the debug-mode gesture.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QMouseEvent;
class QPushButton;

namespace morvane {

// What the gesture on the logo switches on the main window.
struct DebugModeTarget {
    virtual ~DebugModeTarget() = default;
    virtual QString title() const = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void setListTabVisible(bool visible) = 0;  // the conversion list's tab
};

class TF_inf : public QDialog {
    Q_OBJECT
public:
    using VersionSource = std::function<std::optional<std::u16string>()>;
    using UrlOpener = std::function<void(const QUrl&)>;

    // version: the build's file version, or nothing; openUrl: the desktop's handler.
    explicit TF_inf(QWidget* owner, DebugModeTarget& target, VersionSource version = {},
                    UrlOpener openUrl = {});

    // The controls by role.
    QFrame* bevel() const { return Bevel1; }
    QLabel* nameLabel() const { return Label1; }
    QLabel* versionLabel() const { return Label2; }
    QLabel* noticeLabel() const { return Label3; }
    QLabel* emailLabel() const { return Label4; }
    QLabel* urlLabel() const { return Label5; }
    QLabel* logo() const { return Image1; }
    QLabel* banner() const { return Image2; }
    QPushButton* okButton() const { return Button1; }

    void Button1Click();
    void LabelClick(QLabel* sender);
    void LabelMouseEnter(QLabel* sender);
    void LabelMouseLeave(QLabel* sender);
    void Image1MouseDown(const QMouseEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpFrame();  // size, font and colours
    void buildBevel();
    void buildTexts();
    void buildPictures();
    void buildButton();
    void showVersion(const std::optional<std::u16string>& version);
    // Without Arial the texts may not fit the bevel: each group shrinks together.
    void fitTexts();

    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;

    DebugModeTarget& target_;
    UrlOpener openUrl_;
};

// The open about box, while one exists.
extern TF_inf* F_inf;

// SpeedButton2Click: builds the box over owner, shows it modally and destroys it.
void showAboutBox(QWidget* owner, DebugModeTarget& target);

}  // namespace morvane
