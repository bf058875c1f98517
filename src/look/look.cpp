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

}  // namespace morvane
