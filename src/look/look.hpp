// What the program's windows share of their look: fonts, text colours and the pictures.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

namespace morvane {

// The main window's title strip: normal, or in debug mode, which is nothing but the title.
inline constexpr char16_t kNormalTitle[] = u"\u3000\u3000\u3000\u3000\u3000Morvane";
inline constexpr char16_t kDebugTitle[] = u"\u3000\u3000\u3000\u3000\u3000Debug Mode";
inline QString normalTitle() { return QString::fromStdU16String(kNormalTitle); }
inline QString debugTitle() { return QString::fromStdU16String(kDebugTitle); }

// A font as the forms give it: a family at a size in pixels.
QFont pixelFont(const char* family, int pixels);
// The colour of a label's or a button's text while it is enabled; grey while disabled.
void setTextColour(QWidget* w, const QColor& c);
// The pictures live in a static library: the linker keeps them only when asked to.
void initResources();
// A picture of resources/artwork at a size in device-independent pixels: drawn ahead at
// 1x, 2x and 3x (scripts/render-artwork.sh), so only ratios between those are scaled.
QPixmap artwork(const QString& name, QSize size, qreal devicePixelRatio);
// The program's logo at any size, from its drawn artwork.
QPixmap logoPixmap(int size, qreal devicePixelRatio = 1.0);
// The window icon at every size the desktop may ask for.
QIcon programIcon();
// Fusion for the whole application: it draws with the palettes the windows set, where the
// native Windows style paints its own light tabs under the program's white labels.
void useProgramStyle();

}  // namespace morvane
