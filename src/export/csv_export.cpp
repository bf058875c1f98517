#include "export/csv_export.hpp"

#include "convlist/comma.hpp"
#include "convlist/textfile.hpp"

namespace morvane {

std::string exportBytes(const Table& view, const CodePageTable& cp) {
    std::vector<std::u16string> lines;
    lines.reserve(static_cast<std::size_t>(view.rowCount()));
    for (int r = 0; r < view.rowCount(); ++r) lines.push_back(CommaText(view.row(r)));
    return encodeTextLines(lines, cp);
}

void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp) {
    platform::writeFileAtomic(path, exportBytes(view, cp));
}

}  // namespace morvane
