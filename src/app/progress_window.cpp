#include "app/progress_window.hpp"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "look/look.hpp"

namespace morvane {

TF_Progress::TF_Progress(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("F_Progress"));
    setWindowTitle(QStringLiteral("F_Progress"));
    setFixedSize(242, 76);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(240, 240, 240));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setFont(pixelFont("Arial", 12));

    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 242, 76);
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setFrameShadow(QFrame::Plain);
    Panel1->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #a0a0a0; }"));

    // The caption is wider than its layout box in a CJK font: give it the window's width.
    Label1 = new QLabel(QString::fromStdU16String(kProgressWaitText), Panel1);
    Label1->setStyleSheet(QStringLiteral("border: none;"));
    Label1->setGeometry(2, 14, 238, 17);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    Label2 = new QLabel(QString::fromStdU16String(kProgressFirstStatus), Panel1);
    Label2->setStyleSheet(QStringLiteral("border: none;"));
    Label2->setFont(pixelFont("Arial", 9));
    Label2->move(13, 34);
    Label2->setFixedHeight(13);
    Label2->adjustSize();

    // The bar leaves room on its right for 中止.
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setGeometry(13, 52, 165, 12);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 10);
    ProgressBar1->setValue(0);

    stop_ = new QPushButton(QStringLiteral("中止"), Panel1);
    stop_->setGeometry(184, 48, 46, 20);
    stop_->setFont(pixelFont("Arial", 11));
    stop_->setToolTip(QStringLiteral("中止 (Esc)"));
    connect(stop_, &QPushButton::clicked, this, &TF_Progress::requestStop);
}

void TF_Progress::requestStop() {
    if (!stop_->isEnabled()) return;
    stop_->setEnabled(false);
    emit stopRequested();
}

void TF_Progress::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return requestStop();
    QWidget::keyPressEvent(event);
}

void TF_Progress::StepBy(int steps) {
    const int v = std::min(ProgressBar1->value() + std::max(steps, 0), ProgressBar1->maximum());
    if (v != ProgressBar1->value()) ProgressBar1->setValue(v);
}

void TF_Progress::setStatus(const QString& text) {
    Label2->setText(text);
    Label2->adjustSize();
    // Long names stay inside the window.
    if (Label2->width() > 242 - 13 - 4) Label2->resize(242 - 13 - 4, Label2->height());
}

void TF_Progress::placeCentred() {
    QWidget* owner = parentWidget();
    QRect area;
    if (owner && owner->isVisible() && !owner->isMinimized()) {
        area = owner->frameGeometry();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->geometry();
    }
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

}  // namespace morvane
