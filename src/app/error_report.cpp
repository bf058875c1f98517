#include "app/error_report.hpp"

namespace morvane {

QString applicationTitle(const QString& executableFileName) {
    QString t = executableFileName;
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0) t.truncate(dot);
    if (t.size() > 1) t = t.left(1) + t.mid(1).toLower();
    return t;
}

QString errorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
    return message;
}

QString exceptionMessage(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace morvane
