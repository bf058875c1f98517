#include "look/look.hpp"

#include <QPalette>
#include <QString>
#include <QWidget>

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
    QPalette p = w->palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

void initResources() { initResourcesOnce(); }

}  // namespace morvane
