#include "textfile/comma.hpp"

namespace morvane {

namespace {
bool needsQuotes(std::u16string_view f) {
    for (char16_t c : f)
        if (c == u',' || c == u'"' || (c >= 0x01 && c <= 0x20)) return true;
    return false;
}
}  // namespace

std::u16string CommaText(std::span<const std::u16string> fields) {
    if (fields.size() == 1 && fields[0].empty()) return u"\"\"";
    std::size_t size = fields.size();
    for (const auto& f : fields) size += f.size() + 2;
    std::u16string line;
    line.reserve(size);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line.push_back(u',');
        const std::u16string_view f = fields[i];
        if (!needsQuotes(f)) {
            line += f;
            continue;
        }
        // Quoted, each double quote doubled: the text up to and with it, then one more.
        line.push_back(u'"');
        for (std::size_t from = 0;;) {
            const std::size_t q = f.find(u'"', from);
            line += f.substr(from, q == std::u16string_view::npos ? q : q + 1 - from);
            if (q == std::u16string_view::npos) break;
            line.push_back(u'"');
            from = q + 1;
        }
        line.push_back(u'"');
    }
    return line;
}

std::vector<std::u16string> DelimitedText(std::u16string_view line) {
    std::vector<std::u16string> fields;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        std::u16string f;
        if (line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        f.push_back(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;  // the closing quote
                    break;
                }
                f.push_back(line[i++]);
            }
        } else {
            while (i < n && line[i] != u',') f.push_back(line[i++]);
        }
        fields.push_back(std::move(f));
        if (i < n && line[i] == u',') {
            if (i == n - 1) fields.emplace_back();
            ++i;
        }
        // Anything else after a closing quote begins the next field.
    }
    return fields;
}

}  // namespace morvane
