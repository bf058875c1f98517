// The file dialogs leave no key of Qt's in the user's registry where there was none.
#include <windows.h>

#include <QFileDialog>

#include "gui_support.hpp"

namespace morvane::test {
namespace {

bool qtKeyExists() {
    HKEY key{};
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QtProject", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(DialogTraces, NoQtKeyIsLeftInTheRegistry) {
    if (qtKeyExists()) GTEST_SKIP() << "another Qt program keeps settings under QtProject";
    {
        const QtSettingsKept kept;
        QFileDialog d(nullptr, QStringLiteral("保存"));
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.show();
        d.hide();
    }
    EXPECT_FALSE(qtKeyExists());
}

}  // namespace
}  // namespace morvane::test
