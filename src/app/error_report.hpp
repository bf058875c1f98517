// The default error report: the box every failure ends in.
#pragma once

#include <QString>
#include <exception>

namespace morvane {

// The executable's file name up to its first full stop, every letter after the first in lower case.
QString applicationTitle(const QString& executableFileName);
// The message, with a full stop appended when its last character sorts above '.'.
QString errorReportText(const QString& message);
// The message of a caught exception (UTF-8).
QString exceptionMessage(const std::exception& e);

inline constexpr char16_t kApplicationErrorTitle[] = u"アプリケーションエラー";

}  // namespace morvane
