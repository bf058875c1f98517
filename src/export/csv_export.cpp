#include "export/csv_export.hpp"

#include "textfile/comma.hpp"
#include "textfile/textfile.hpp"

namespace morvane {

std::string exportBytes(const Table& view, const CodePageTable& cp, CsvEncoding encoding) {
    std::vector<std::u16string> lines;
    lines.reserve(static_cast<std::size_t>(view.rowCount()));
    for (int r = 0; r < view.rowCount(); ++r) lines.push_back(CommaText(view.row(r)));
    if (encoding == CsvEncoding::Ansi) return encodeTextLines(lines, cp);
    std::string bytes;
    for (const auto& line : lines) bytes += toUtf8(line) + "\r\n";
    return bytes;
}

void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp,
                CsvEncoding encoding) {
    platform::writeFileAtomic(path, exportBytes(view, cp, encoding));
}

}  // namespace morvane
