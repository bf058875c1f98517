#include "export/json_export.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

namespace morvane {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(std::u16string_view s) { return toUtf8(s); }

Json strings(const std::vector<std::u16string>& items) {
    Json a = Json::array();
    for (const auto& s : items) a.push_back(utf8(s));
    return a;
}

// Millimetres as the check view shows them, so the two always agree.
double shownMillimetres(double v) {
    const std::string text = millimetreText(v);
    double shown = 0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    return shown;
}

Json record(const FileRecord& f) {
    Json o;
    o["path"] = platform::shownPath(f.path);
    o["file"] = utf8(f.fileName);
    if (!f.result) {
        o["error"] = f.error;
        return o;
    }
    const InspectionResult& r = *f.result;
    auto cell = [&](std::size_t i) { return i < f.simple.size() ? utf8(f.simple[i]) : ""; };
    o["simple"] = {{"created", cell(0)}, {"saved", cell(1)}};
    o["detail"] = {{"creator_tool", utf8(r.creatorTool)},
                   {"ai8_creator_version", utf8(r.ai8)},
                   {"creator", utf8(r.creator)},
                   {"link_count", r.linkCount}};
    const CheckResult c = r.check ? *r.check : CheckResult{};
    Json check;
    check["fonts"] = strings(c.fonts);
    check["links"] = {{"found", r.links.present},
                      {"total", r.links.total},
                      {"missing", strings(r.links.missing)}};
    check["colour_mode"] = c.colourMode.empty() ? Json() : Json(utf8(c.colourMode));
    check["artboard_mm"] = c.widthMm && c.heightMm ? Json{{"width", shownMillimetres(*c.widthMm)},
                                                          {"height", shownMillimetres(*c.heightMm)}}
                                                   : Json();
    check["plates"] = strings(c.plates);
    auto orNull = [](const auto& v) { return v ? Json(*v) : Json(); };
    check["transparency"] = orNull(c.transparency);
    check["overprint"] = orNull(c.overprint);
    check["artboard_count"] = orNull(c.artboards);
    // Names as the view shows them, so the two never disagree.
    auto shown = [&](int column) {
        const auto i = static_cast<std::size_t>(column - 1);
        return i < f.check.size() && !f.check[i].empty() ? Json(utf8(f.check[i])) : Json();
    };
    check["app"] = shown(kCheckApp);
    check["format"] = shown(kCheckFormat);
    check["opens"] = orNull(f.opens);
    Json notes = Json::array();
    if (const auto i = static_cast<std::size_t>(kCheckNotes - 1); i < f.check.size()) {
        const std::u16string& words = f.check[i];
        for (std::size_t p = 0; p < words.size();) {
            std::size_t e = words.find(u'、', p);
            if (e == std::u16string::npos) e = words.size();
            notes.push_back(utf8(std::u16string_view(words).substr(p, e - p)));
            p = e + 1;
        }
    }
    check["notes"] = std::move(notes);
    o["check"] = std::move(check);
    return o;
}

}  // namespace

std::string jsonBytes(const std::vector<FileRecord>& files) {
    std::string out = "[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        // Text that is no valid UTF-8 cannot reach here, but a replacement never fails.
        out += record(files[i]).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    out += "\n]\n";
    return out;
}

FileRecord& JsonRecorder::current() {
    if (!open_) {
        // The file failed before its name was written: named from its path.
        const platform::Path& path = paths_.at(records_.size());
        records_.push_back(
            {path, platform::fileNameOf(platform::pathText(path)), {}, {}, {}, {}, {}});
        rows_.push_back(-1);
        open_ = true;
    }
    return records_.back();
}

void JsonRecorder::name(const platform::Path& path, const std::u16string& fileName) {
    open_ = false;
    current().fileName = fileName;
    views_.name(path, fileName);
}

void JsonRecorder::results(const InspectionResult& r) {
    current().result = r;
    rows_.back() = simple_.rowCount() - 1;  // the row the views' sink writes
    open_ = false;
    views_.results(r);
}

void JsonRecorder::failure(std::string message) {
    current().error = std::move(message);
    open_ = false;
}

void JsonRecorder::failed(const Error& error) {
    open_ = false;
    views_.failed(error);
}

void JsonRecorder::abandoned() {
    open_ = false;
    views_.abandoned();
}

void JsonRecorder::done() {
    views_.done();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (rows_[i] < 0) continue;
        FileRecord& f = records_[i];
        const auto simple = simple_.rowCells(rows_[i]);
        f.simple.assign(simple.begin() + 1, simple.end());
        const auto check = check_.rowCells(rows_[i]);
        f.check.assign(check.begin() + 1, check.end());
        f.opens = opensFormat(check[kCheckFormat], rules_);
    }
}

}  // namespace morvane
