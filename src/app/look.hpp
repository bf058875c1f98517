// The program's one look, the same on every platform.
#pragma once

namespace morvane {

// Fusion for the whole application: it draws with the palettes the windows set, where the
// native Windows style paints its own light tabs under the program's white labels.
void useProgramStyle();

}  // namespace morvane
