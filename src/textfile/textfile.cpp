#include "textfile/textfile.hpp"

#include "base/text.hpp"

namespace morvane {

std::vector<std::string> splitTextLines(std::string_view bytes) {
    if (const auto eof = bytes.find('\x1A'); eof != std::string_view::npos)
        bytes = bytes.substr(0, eof);
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // a line has begun
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
        } else if (c == '\r') {
            open = true;  // dropped; it ends the line only before LF
        } else {
            line.push_back(c);
            open = true;
        }
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::u16string> readTextFile(const platform::Path& path, const CodePageTable& cp) {
    std::vector<std::u16string> out;
    for (const std::string& line : splitTextLines(platform::readTextFileBytes(path)))
        out.push_back(decode(cp, line));
    return out;
}

std::string encodeTextLines(const std::vector<std::u16string>& lines, const CodePageTable& cp) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += encode(cp, line);
        bytes += "\r\n";
    }
    return bytes;
}

void writeTextFile(const platform::Path& path, const std::vector<std::u16string>& lines,
                   const CodePageTable& cp) {
    platform::writeFileAtomic(path, encodeTextLines(lines, cp));
}

}  // namespace morvane
