// Send To on freedesktop systems. No desktop has a Send To folder, so the registration is
// one action file per common file manager, each starting the program with the selected
// files. None of them is an "Open With" association: nothing goes under applications/.
#include "platform/posix/sendto_posix.hpp"

#include "platform/posix/posix.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace morvane::platform::sendto {
namespace detail {
namespace {

constexpr std::string_view kMimeTypes =
    "application/illustrator;image/x-eps;application/postscript;";

// Desktop-entry Exec argument: double-quoted with " ` $ \ escaped, % doubled (field codes
// are expanded everywhere), then the whole value escaped as a desktop-entry string.
std::string desktopExecArg(std::string_view path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Desktop-entry / key-file string escaping, applied to a whole value.
std::string keyFileValue(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
    return out;
}

std::string shellQuote(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// Exec for GLib launchers (Thunar) and Nemo. GLib only loads an entry whose program it
// finds under the raw, unexpanded line, so a "%%" in the path hides the program; older Nemo
// stops expanding at the first '%' that is not one of its tokens. A path with '%' is therefore
// never written literally: a shell decodes it from octal escapes, and the files follow as
// its arguments. Without '%' both read the line by shell rules that agree with desktop-entry
// quoting.
std::string launcherExec(std::string_view path) {
    if (path.find('%') == std::string_view::npos) return desktopExecArg(path) + " %F";
    std::string format;
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '/' || b == '.' || b == '_' || b == '-') {
            format += c;
        } else {
            const char oct[] = {'\\', static_cast<char>('0' + (b >> 6)),
                                static_cast<char>('0' + ((b >> 3) & 7)),
                                static_cast<char>('0' + (b & 7))};
            format.append(oct, sizeof oct);
        }
    }
    return "/bin/sh -c 'exec \"$(printf \"" + format + "\")\" \"$@\"' morvane %F";
}

std::string dolphinFile(std::string_view exe) {
    std::string s;
    s += "[Desktop Entry]\n";
    s += "Type=Service\n";
    s += "ServiceTypes=KonqPopupMenu/Plugin\n";
    s += "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n";
    s += "MimeType=" + std::string(kMimeTypes) + "\n";
    s += "Actions=morvane;\n";
    s += "\n";
    s += "[Desktop Action morvane]\n";
    s += "Name=Morvane\n";
    s += "Icon=morvane\n";
    s += "Exec=" + keyFileValue(desktopExecArg(exe) + " %F") + "\n";
    return s;
}

// Nautilus runs scripts in the folder shown, with the selected names relative to it.
std::string nautilusScript(std::string_view exe) {
    std::string s;
    s += "#!/bin/sh\n";
    s += "# Morvane: passes the selected files on as absolute paths.\n";
    s += "exe=" + shellQuote(exe) + "\n";
    s += "for f do\n";
    s += "  case $f in\n";
    s += "    /*) ;;\n";
    s += "    *) f=\"${PWD%/}/$f\" ;;\n";
    s += "  esac\n";
    s += "  set -- \"$@\" \"$f\"\n";
    s += "  shift\n";
    s += "done\n";
    s += "exec \"$exe\" \"$@\"\n";
    return s;
}

std::string thunarFile(std::string_view exe) {
    std::string s;
    s += "[Desktop Entry]\n";
    s += "Type=Application\n";
    s += "Version=1.0\n";
    s += "Name=Morvane\n";
    s += "Icon=morvane\n";
    s += "Exec=" + keyFileValue(launcherExec(exe)) + "\n";
    s += "MimeType=" + std::string(kMimeTypes) + "\n";
    return s;
}

std::string nemoFile(std::string_view exe) {
    std::string s;
    s += "[Nemo Action]\n";
    s += "Active=true\n";
    s += "Name=Morvane\n";
    s += "Comment=Morvane で作成・保存バージョンを調べる\n";
    s += "Icon-Name=morvane\n";
    s += "Exec=" + keyFileValue(launcherExec(exe)) + "\n";
    s += "Selection=notnone\n";
    s += "Extensions=ai;eps;\n";
    s += "Mimetypes=" + std::string(kMimeTypes) + "\n";
    // Nemo then escapes each file's shell characters itself.
    s += "EscapeSpaces=true\n";
    return s;
}

struct Entry {
    const char* relative;
    mode_t mode;
    std::string (*content)(std::string_view exe);
};

// KDE only runs service menus in the user's folder when they are executable.
constexpr Entry kEntries[] = {
    {"kio/servicemenus/morvane.desktop", 0755, dolphinFile},
    {"nautilus/scripts/Morvane", 0755, nautilusScript},
    {"Thunar/sendto/morvane.desktop", 0644, thunarFile},
    {"nemo/actions/morvane.nemo_action", 0644, nemoFile},
};

// A reader never sees half a file. A directory in the target's place stays and makes
// this file fail.
void writeAtomic(const Path& target, std::string_view bytes, mode_t mode) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    posix::replaceFile(target, bytes, mode);
}

}  // namespace

Path dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return Path(xdg);  // relative values are invalid and ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return Path(home) / ".local/share";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return Path(pw->pw_dir) / ".local/share";
    return Path(".local/share");
}

std::vector<Path> registrationFiles() {
    const Path home = dataHome();
    std::vector<Path> files;
    for (const Entry& e : kEntries) files.push_back(home / e.relative);
    return files;
}

void writeFor(const Path& executable) {
    const Path home = dataHome();
    // Like the shortcut it stands for, a failed file is not reported; the others still go.
    for (const Entry& e : kEntries)
        writeAtomic(home / e.relative, e.content(executable.native()), e.mode);
}

}  // namespace detail

std::u16string folder() { return pathText(detail::dataHome()); }

bool exists() {
    for (const Path& p : detail::registrationFiles()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    return false;
}

void write() { detail::writeFor(executablePath()); }

void remove() {
    // unlink leaves a directory in a file's place alone.
    for (const Path& p : detail::registrationFiles()) ::unlink(p.c_str());
}

}  // namespace morvane::platform::sendto
