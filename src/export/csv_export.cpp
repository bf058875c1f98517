#include "export/csv_export.hpp"

#include "base/text.hpp"
#include "textfile/comma.hpp"

namespace morvane {

std::string exportBytes(const Table& view, const CodePageTable& cp, CsvEncoding encoding) {
    // Room for the whole text at once: a table of thousands of rows would otherwise be
    // copied over and over as it grows.
    std::size_t units = 0;
    for (int r = 0; r < view.rowCount(); ++r)
        for (const auto& cell : view.rowCells(r)) units += cell.size() + 3;
    std::string bytes;
    bytes.reserve(units * (encoding == CsvEncoding::Ansi ? 2 : 3));
    for (int r = 0; r < view.rowCount(); ++r) {
        const std::u16string line = CommaText(view.rowCells(r));
        if (encoding == CsvEncoding::Ansi) {
            encodeAppend(cp, line, bytes);
        } else {
            bytes += toUtf8(line);
        }
        bytes += "\r\n";
    }
    return bytes;
}

void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp,
                CsvEncoding encoding) {
    platform::writeFileAtomic(path, exportBytes(view, cp, encoding));
}

std::optional<std::string> overwriteRefusal(const std::string& subject,
                                            const platform::Path& written,
                                            const std::vector<platform::Path>& files,
                                            const std::string& inputs,
                                            const std::optional<platform::Path>& list) {
    auto same = [&](const platform::Path& p,
                    const std::string& what) -> std::optional<std::string> {
        switch (platform::sameFile(written, p)) {
            case platform::Same::Yes:
                return subject + "は" + what + " \"" + platform::shownPath(p) +
                       "\" と同じです。何も書き込みません。";
            // A file whose identity the system will not give could be any of them.
            case platform::Same::Unknown:
                return subject + "がどのファイルか確かめられません。何も書き込みません。";
            case platform::Same::No:
                break;
        }
        return std::nullopt;
    };
    for (const platform::Path& p : files)
        if (auto refused = same(p, inputs)) return refused;
    return list ? same(*list, "変換リスト") : std::nullopt;
}

}  // namespace morvane
