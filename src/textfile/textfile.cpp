#include "textfile/textfile.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace morvane {

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";
}  // namespace

TextEncoding detectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kBom)) return TextEncoding::Utf8Bom;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Strict UTF-8 reads back byte for byte; anything else had a byte replaced.
    if (!ascii && toUtf8(fromUtf8(bytes)) == bytes) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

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

std::vector<std::u16string> readTextFile(const platform::Path& path, const CodePageTable& cp,
                                         TextEncoding& found) {
    std::string bytes = platform::readTextFileBytes(path);
    found = detectEncoding(bytes);
    if (found == TextEncoding::Utf8Bom) bytes.erase(0, kBom.size());
    std::vector<std::u16string> out;
    for (const std::string& line : splitTextLines(bytes))
        out.push_back(found == TextEncoding::Ansi ? decode(cp, line) : fromUtf8(line));
    return out;
}

std::string encodeTextLines(const std::vector<std::u16string>& lines, const CodePageTable& cp,
                            TextEncoding encoding) {
    // UTF-8 text that begins with U+FEFF would read back as a byte-order mark and lose it:
    // a mark is written before it.
    const bool bom =
        encoding == TextEncoding::Utf8Bom ||
        (encoding == TextEncoding::Utf8 && !lines.empty() && lines.front().starts_with(u'\uFEFF'));
    std::string bytes(bom ? kBom : std::string_view());
    for (const auto& line : lines) {
        bytes += encoding == TextEncoding::Ansi ? encode(cp, line) : toUtf8(line);
        bytes += "\r\n";
    }
    return bytes;
}

void writeTextFile(const platform::Path& path, const std::vector<std::u16string>& lines,
                   const CodePageTable& cp, TextEncoding encoding) {
    platform::writeFileAtomic(path, encodeTextLines(lines, cp, encoding));
}

}  // namespace morvane
