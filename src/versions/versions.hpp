// Illustrator's versions by the names a print shop knows them by: one table for every view
// and list that names a version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace morvane {

// A version number as files write it ("16.0.0", "24.3", "8"): only the first two parts count.
struct VersionNumber {
    int major = 0;
    int minor = 0;
    auto operator<=>(const VersionNumber&) const = default;
};

// The number at the start of text ("23.0.1", "28.3 (Macintosh)"); nothing when it does not
// start with a digit or its first part is out of all reason.
std::optional<VersionNumber> parseVersionNumber(std::u16string_view text);

// The name of a version: "Illustrator 8", "Illustrator 5.5", "CS5.1", "CS6", "CC",
// "CC 2019", "2024"; a major version later than the table knows is "N.x", so a new
// release never shows nothing.
std::u16string versionName(VersionNumber v);

// Every named version, oldest first, with the first number it stands for.
struct NamedVersion {
    std::u16string_view name;
    VersionNumber first;
};
std::span<const NamedVersion> namedVersions();

// The format numbers Illustrator writes in its private header ("%%Creator: Adobe
// Illustrator(R) 16.0"), oldest first: up to CS6 each version wrote its own, CC 2013 to
// CC 2019 write 17.0, and every version since 2020 writes 24.0; saving down writes the
// older number.
std::span<const VersionNumber> headerFormats();

// The first number a name stands for ("CS6" -> 16.0, "31.x" -> 31.0); nothing for a name
// versionName never gives.
std::optional<VersionNumber> versionOfName(std::u16string_view name);

// The number at the start of text as it is written: "23.0.1" of "23.0.1 (Macintosh)", "1.0"
// of "1.0b2"; empty when text does not start with a digit.
std::u16string versionNumberText(std::u16string_view text);

// An Illustrator version as a file's text names it, by number or by name:
// "Adobe Illustrator(R) 24.0", "Adobe Illustrator(TM) 3.2", "Adobe Illustrator 88(TM) 1.9.3",
// "Adobe Illustrator 25.0 (Macintosh)",
// "Adobe Illustrator CS6 (Windows)", "Adobe Illustrator CC 22.1 (Macintosh)",
// "Adobe Illustrator CC 2015 (Macintosh)". Nothing for another program, or for Illustrator
// without a version ("Adobe Illustrator", "Adobe Illustrator exported by sK1").
struct IllustratorVersion {
    std::u16string name;    // "2020", "CS6", "CC 2018"
    std::u16string number;  // as the text gives it ("22.1"); empty when it gives a name only
    VersionNumber version;  // the number, or the first number of the name
    bool operator==(const IllustratorVersion&) const = default;
};
std::optional<IllustratorVersion> illustratorVersion(std::u16string_view text);

}  // namespace morvane
