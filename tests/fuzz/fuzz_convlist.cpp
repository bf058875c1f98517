// The conversion list: what was loaded, saved in the encoding it came in and loaded again
// is what was loaded.
#include <unistd.h>

#include <fstream>

#include "convlist/convlist.hpp"
#include "fuzz_support.hpp"

namespace {

// A folder of its own, in memory where the system has one: every save syncs its file.
struct Scratch {
    std::filesystem::path dir, file;
    Scratch() {
        namespace fs = std::filesystem;
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("morvane-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        file = dir / "mrv.ini";
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const morvane::platform::Path& scratch() {
    static const Scratch s;
    return s.file;
}

morvane::Table load(const morvane::CodePageTable& cp, morvane::TextEncoding& encoding) {
    morvane::Table t(2, 2);
    morvane::loadList(t, scratch(), cp, &encoding);
    return t;
}

bool same(const morvane::Table& a, const morvane::Table& b) {
    if (a.rowCount() != b.rowCount()) return false;
    for (int r = 0; r < a.rowCount(); ++r)
        if (a.row(r) != b.row(r)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const morvane::CodePageTable& cp = morvane::fuzz::pickCodePage(bytes);
    std::ofstream(scratch(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    morvane::TextEncoding was{}, is{};
    const morvane::Table first = load(cp, was);
    morvane::saveList(first, scratch(), cp, was);
    const morvane::Table second = load(cp, is);
    bool ok = same(first, second);
    if (!ok && was == morvane::TextEncoding::Ansi && is != was) {
        // Bytes that were no character of the code page were replaced on saving, and what
        // was saved happens to be UTF-8: from then on the list stays as it is.
        morvane::saveList(second, scratch(), cp, is);
        ok = same(second, load(cp, was));
    }
    std::filesystem::remove(scratch());
    if (!ok) morvane::fuzz::broken();
    return 0;
}
