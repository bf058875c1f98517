// What the program's windows share of their look: fonts, text colours and the pictures.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace morvane {

// A font as the forms give it: a family at a size in pixels.
QFont pixelFont(const char* family, int pixels);
// The colour of a label's or a button's text while it is enabled; grey while disabled.
void setTextColour(QWidget* w, const QColor& c);
// The pictures live in a static library: the linker keeps them only when asked to.
void initResources();

}  // namespace morvane
