// The progress window of one inspection batch.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace morvane {

inline constexpr char16_t kProgressWaitText[] = u"処理中です。　しばらくお待ちください...";
inline constexpr char16_t kProgressFirstStatus[] = u"処理中：";

class TF_Progress : public QWidget {
    Q_OBJECT
public:
    explicit TF_Progress(QWidget* owner);

    QProgressBar* bar() const { return ProgressBar1; }
    QLabel* waitLabel() const { return Label1; }
    QLabel* statusLabel() const { return Label2; }
    QPushButton* stopButton() const { return stop_; }

    void StepBy(int steps);  // several steps, shown at once
    void setStatus(const QString& text);
    // Centred on the owner when it is shown, else on the primary screen.
    void placeCentred();

signals:
    // 中止 or Esc: once.
    void stopRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void requestStop();
    QFrame* Panel1;
    QProgressBar* ProgressBar1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* stop_;
};

}  // namespace morvane
