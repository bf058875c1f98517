#include "look/look.hpp"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE names a function in the global namespace.
static void initResourcesOnce() {
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)done;
}

namespace morvane {

QFont pixelFont(const char* family, int pixels) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    return f;
}

void setTextColour(QWidget* w, const QColor& c) {
    // Disabled, the text is grey whatever its colour, so the control looks disabled.
    static const QColor disabled(128, 128, 128);
    QPalette p = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::ButtonText, c);
        p.setColor(group, QPalette::WindowText, c);
    }
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    w->setPalette(p);
}

void initResources() { initResourcesOnce(); }

QPixmap artwork(const QString& name, QSize size, qreal devicePixelRatio) {
    initResources();
    const int drawn = std::clamp(static_cast<int>(std::ceil(devicePixelRatio - 0.01)), 1, 3);
    QPixmap pm(QStringLiteral(":/artwork/%1%2.png")
                   .arg(name, drawn == 1 ? QString() : QStringLiteral("@%1x").arg(drawn)));
    const QSize want = (QSizeF(size) * devicePixelRatio).toSize();
    if (pm.size() != want) pm = pm.scaled(want, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QPixmap logoPixmap(int size, qreal devicePixelRatio) {
    const QString drawn = QStringLiteral("logo-%1").arg(size);
    return artwork(QFile::exists(QStringLiteral(":/artwork/%1.png").arg(drawn))
                       ? drawn
                       : QStringLiteral("icon-256"),
                   QSize(size, size), devicePixelRatio);
}

QIcon programIcon() {
    initResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/artwork/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

void useProgramStyle() {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
}

}  // namespace morvane
