#include "app/look.hpp"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace morvane {

void useProgramStyle() {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
}

}  // namespace morvane
