#include "check/xmp.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/text.hpp"

namespace morvane {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void appendCapped(std::string& s, const char* p, std::size_t n) {
    if (s.size() < XmpLimits::kValue) s.append(p, std::min(n, XmpLimits::kValue - s.size()));
}

// A byte that may stand in a name: not a space nor one of the markup's delimiters.
bool isNameByte(char c) {
    return !isSpace(c) && c != '/' && c != '>' && c != '<' && c != '"' && c != '\'' && c != '=';
}

// Appends the run of name bytes at p[i..n) to a name of at most kName bytes; returns its end.
std::size_t appendName(std::string& name, const char* p, std::size_t i, std::size_t n) {
    std::size_t e = i;
    while (e < n && isNameByte(p[e])) ++e;
    if (name.size() < XmpLimits::kName)
        name.append(p + i, std::min(e - i, XmpLimits::kName - name.size()));
    return e;
}

std::string trimmed(std::string s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::string resolveEntities(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t semi = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos || semi - i > 12) {
            out.push_back(raw[i++]);
            continue;
        }
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& [name, c] : kNamed) {
            if (ref == name) {
                out.push_back(c);
                done = true;
            }
        }
        if (!done && ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            std::uint32_t v = 0;
            bool ok = ref.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; ok && k < ref.size(); ++k) {
                const char c = ref[k];
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                ok = d >= 0 && v <= 0x10FFFF;
                v = v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
            }
            if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                std::u16string unit;
                if (v < 0x10000) {
                    unit.push_back(static_cast<char16_t>(v));
                } else {
                    unit.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
                    unit.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
                }
                out += toUtf8(unit);
                done = true;
            }
        }
        if (done) {
            i = semi + 1;
        } else {
            out.push_back(raw[i++]);
        }
    }
    return out;
}

XmpReader::XmpReader() { attrs_.reserve(8); }

std::size_t XmpReader::feed(const char* p, std::size_t n) {
    // A packet is read no further than its limit.
    const bool capped = n >= XmpLimits::kPacketBytes - consumed_;
    if (capped) n = XmpLimits::kPacketBytes - consumed_;
    std::size_t i = 0;
    while (i < n && state_ != St::Done) {
        switch (state_) {
            case St::Text:
                i = text(p, i, n);
                break;
            case St::Value:
                i = attributeValue(p, i, n);
                break;
            case St::StartName:
            case St::AttrName:
            case St::EndName:
                // A name is taken as a run; whatever ends it is a byte of the tag.
                if (isNameByte(p[i])) {
                    std::string& name =
                        state_ == St::AttrName ? attrs_[attrCount_ - 1].name : name_;
                    i = appendName(name, p, i, n);
                    break;
                }
                tagByte(p[i++]);
                break;
            case St::Pi:
            case St::Bang:
            case St::CommentOpen:
            case St::Comment:
            case St::CdataOpen:
            case St::Cdata:
                markupByte(p[i++]);
                break;
            default:
                tagByte(p[i++]);
                break;
        }
    }
    consumed_ += i;
    if (capped && i == n && state_ != St::Done) fail();
    return i;
}

std::size_t XmpReader::text(const char* p, std::size_t i, std::size_t n) {
    const void* lt = std::memchr(p + i, '<', n - i);
    const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - p) : n;
    if (field_ != Field::None && stack_.size() == fieldDepth_) appendCapped(text_, p + i, end - i);
    if (!lt) return n;
    state_ = St::Lt;
    return end + 1;
}

std::size_t XmpReader::attributeValue(const char* p, std::size_t i, std::size_t n) {
    std::size_t end = i;
    while (end < n && p[end] != quote_ && p[end] != '<') ++end;
    appendCapped(attrs_[attrCount_ - 1].value, p + i, end - i);
    if (end == n) return n;
    if (p[end] == '<') {
        fail();
    } else {
        if (attrCount_ > XmpLimits::kAttributes) --attrCount_;
        state_ = St::InTag;
    }
    return end + 1;
}

void XmpReader::tagByte(char c) {
    switch (state_) {
        case St::Lt:
            name_.clear();
            if (c == '/') {
                state_ = St::EndName;
            } else if (c == '?') {
                pi_.clear();
                match_ = 0;
                state_ = St::Pi;
            } else if (c == '!') {
                state_ = St::Bang;
            } else if (!isSpace(c) && c != '>' && c != '<' && c != '=') {
                name_.push_back(c);
                state_ = St::StartName;
            } else {
                fail();
            }
            break;
        case St::StartName:
            if (isSpace(c)) {
                state_ = St::InTag;
            } else if (c == '/') {
                state_ = St::EmptyClose;
            } else if (c == '>') {
                startTagDone(false);
            } else {
                fail();
            }
            break;
        case St::InTag:
            if (isSpace(c)) break;
            if (c == '/') {
                state_ = St::EmptyClose;
            } else if (c == '>') {
                startTagDone(false);
            } else if (c == '<' || c == '"' || c == '\'' || c == '=') {
                fail();
            } else {
                // The slots are kept from tag to tag, and so is their memory.
                if (attrCount_ == attrs_.size()) attrs_.emplace_back();
                Attr& a = attrs_[attrCount_++];
                a.name.assign(1, c);
                a.value.clear();
                state_ = St::AttrName;
            }
            break;
        case St::AttrName:
            if (c == '=') {
                state_ = St::BeforeValue;
            } else if (isSpace(c)) {
                state_ = St::AfterAttrName;
            } else {
                fail();
            }
            break;
        case St::AfterAttrName:
            if (c == '=') {
                state_ = St::BeforeValue;
            } else if (!isSpace(c)) {
                fail();
            }
            break;
        case St::BeforeValue:
            if (c == '"' || c == '\'') {
                quote_ = c;
                state_ = St::Value;
            } else if (!isSpace(c)) {
                fail();
            }
            break;
        case St::EmptyClose:
            if (c == '>') {
                startTagDone(true);
            } else {
                fail();
            }
            break;
        case St::EndName:
            if (c == '>') {
                endTag();
            } else if (isSpace(c)) {
                state_ = St::AfterEndName;
            } else if (name_.size() < XmpLimits::kName) {
                name_.push_back(c);
            }
            break;
        case St::AfterEndName:
            if (c == '>') {
                endTag();
            } else if (!isSpace(c)) {
                fail();
            }
            break;
        default:
            break;
    }
}

void XmpReader::markupByte(char c) {
    switch (state_) {
        case St::Pi:
            if (c == '>' && match_ == 1) {
                processingInstruction();
                break;
            }
            match_ = c == '?' ? 1 : 0;
            if (pi_.size() < 64) pi_.push_back(c);
            break;
        case St::Bang:
            if (c == '-') {
                state_ = St::CommentOpen;
            } else if (c == '[') {
                match_ = 1;
                state_ = St::CdataOpen;
            } else {
                fail();  // a document type declaration has no place in a packet
            }
            break;
        case St::CommentOpen:
            if (c == '-') {
                match_ = 0;
                state_ = St::Comment;
            } else {
                fail();
            }
            break;
        case St::Comment:
            if (c == '>' && match_ >= 2) {
                state_ = St::Text;
            } else {
                match_ = c == '-' ? std::min(match_ + 1, 2) : 0;
            }
            break;
        case St::CdataOpen: {
            static constexpr std::string_view kOpen = "[CDATA[";
            if (c != kOpen[static_cast<std::size_t>(match_)]) {
                fail();
            } else if (++match_ == static_cast<int>(kOpen.size())) {
                match_ = 0;
                state_ = St::Cdata;
            }
            break;
        }
        case St::Cdata:
            cdataByte(c);
            break;
        default:
            break;
    }
}

void XmpReader::cdataByte(char c) {
    const bool collect = field_ != Field::None && stack_.size() == fieldDepth_;
    if (c == '>' && match_ == 2) {
        state_ = St::Text;
    } else if (c == ']') {
        if (match_ == 2 && collect) appendCapped(text_, "]", 1);
        match_ = std::min(match_ + 1, 2);
    } else {
        if (collect) {
            for (int k = 0; k < match_; ++k) appendCapped(text_, "]", 1);
            // The text is resolved later: a literal '&' must stay one.
            if (c == '&') {
                appendCapped(text_, "&amp;", 5);
            } else {
                appendCapped(text_, &c, 1);
            }
        }
        match_ = 0;
    }
}

void XmpReader::finish() {
    // A packet cut short keeps what it said; an item or value left open is dropped.
    state_ = St::Done;
}

void XmpReader::processingInstruction() {
    state_ = St::Text;
    if (pi_.rfind("xpacket end", 0) == 0) state_ = St::Done;
}

XmpReader::Name XmpReader::resolve(std::string_view qname, bool element) const {
    const std::size_t colon = qname.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    const std::string_view local =
        colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    if (colon == std::string_view::npos && !element) return {Ns::Other, local};
    for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
        if (b->prefix == prefix) return {b->ns, local};
    }
    return {Ns::Other, local};
}

void XmpReader::startTagDone(bool empty) {
    state_ = St::Text;
    if (stack_.size() >= XmpLimits::kDepth) return fail();
    const std::size_t before = bindings_.size();
    const std::span<const Attr> attrs(attrs_.data(), attrCount_);
    for (const Attr& a : attrs) {
        std::string_view prefix;
        if (a.name == "xmlns") {
            prefix = {};
        } else if (a.name.rfind("xmlns:", 0) == 0) {
            prefix = std::string_view(a.name).substr(6);
        } else {
            continue;
        }
        if (bindings_.size() >= XmpLimits::kBindings) return fail();
        static constexpr std::pair<std::string_view, Ns> kKnown[] = {
            {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", Ns::Rdf},
            {"http://ns.adobe.com/xap/1.0/t/pg/", Ns::TPg},
            {"http://ns.adobe.com/xap/1.0/sType/Dimensions#", Ns::StDim},
            {"http://ns.adobe.com/xap/1.0/sType/Font#", Ns::StFnt},
            {"http://ns.adobe.com/xap/1.0/mm/", Ns::MM},
            {"http://ns.adobe.com/xap/1.0/sType/ManifestItem#", Ns::StMfs},
            {"http://ns.adobe.com/xap/1.0/sType/ResourceRef#", Ns::StRef},
        };
        const std::string uri =
            a.value.find('&') == std::string::npos ? a.value : resolveEntities(a.value);
        Ns ns = Ns::Other;
        for (const auto& [u, id] : kKnown) {
            if (uri == u) ns = id;
        }
        bindings_.push_back({std::string(prefix), ns});
    }
    stack_.push_back({name_, before});
    onStart(resolve(name_, true), attrs);
    attrCount_ = 0;
    if (empty) {
        onEnd();
        bindings_.resize(stack_.back().bindings);
        stack_.pop_back();
        if (stack_.empty()) state_ = St::Done;
    }
}

void XmpReader::endTag() {
    state_ = St::Text;
    if (stack_.empty() || stack_.back().qname != name_) return fail();
    onEnd();
    bindings_.resize(stack_.back().bindings);
    stack_.pop_back();
    if (stack_.empty()) state_ = St::Done;
}

XmpReader::Field XmpReader::fieldOf(const Name& n) const {
    switch (ctx_) {
        case Ctx::Fonts:
            if (n.ns == Ns::StFnt && n.local == "fontName") return Field::Font;
            break;
        case Ctx::PageSize:
            if (n.ns == Ns::StDim && n.local == "w") return Field::W;
            if (n.ns == Ns::StDim && n.local == "h") return Field::H;
            if (n.ns == Ns::StDim && n.local == "unit") return Field::Unit;
            break;
        case Ctx::Manifest:
            if (item_ && n.ns == Ns::StMfs && n.local == "linkForm") return Field::LinkForm;
            if (item_ && n.ns == Ns::StRef && n.local == "filePath") return Field::Path;
            break;
        case Ctx::Plates:
        case Ctx::None:
            break;
    }
    return Field::None;
}

void XmpReader::store(Field f, std::string value) {
    value = trimmed(resolveEntities(value));
    switch (f) {
        case Field::Font:
            if (!value.empty() && facts_.fonts.size() < XmpLimits::kItems)
                facts_.fonts.push_back(std::move(value));
            break;
        case Field::W:
            if (facts_.pageW.empty()) facts_.pageW = std::move(value);
            break;
        case Field::H:
            if (facts_.pageH.empty()) facts_.pageH = std::move(value);
            break;
        case Field::Unit:
            if (facts_.pageUnit.empty()) facts_.pageUnit = std::move(value);
            break;
        case Field::LinkForm:
            itemForm_ = std::move(value);
            break;
        case Field::Path:
            itemPath_ = std::move(value);
            break;
        case Field::Plate:
            if (!value.empty() && facts_.plateNames.size() < XmpLimits::kItems)
                facts_.plateNames.push_back(std::move(value));
            break;
        case Field::Transparency:
            if (facts_.transparency.empty()) facts_.transparency = std::move(value);
            break;
        case Field::Overprint:
            if (facts_.overprint.empty()) facts_.overprint = std::move(value);
            break;
        case Field::Pages:
            if (facts_.pages.empty()) facts_.pages = std::move(value);
            break;
        case Field::None:
            break;
    }
}

// The document's simple properties the check reads, as elements or as attributes of its
// rdf:Description.
XmpReader::Field XmpReader::propertyOf(const Name& n) {
    if (n.ns != Ns::TPg) return Field::None;
    if (n.local == "HasVisibleTransparency") return Field::Transparency;
    if (n.local == "HasVisibleOverprint") return Field::Overprint;
    if (n.local == "NPages") return Field::Pages;
    return Field::None;
}

void XmpReader::onStart(const Name& n, std::span<const Attr> attrs) {
    const std::size_t d = stack_.size();
    if (rdfDepth_ == 0) {
        if (n.ns == Ns::Rdf && n.local == "RDF") {
            rdfDepth_ = d;
            facts_.rdf = true;
        }
        return;
    }
    // The document's own description, directly under rdf:RDF; a Pantry holds other
    // documents' deeper down.
    if (d == rdfDepth_ + 1 && n.ns == Ns::Rdf && n.local == "Description") {
        for (const Attr& a : attrs) {
            const Field f = a.name.empty() ? Field::None : propertyOf(resolve(a.name, false));
            if (f != Field::None) store(f, a.value);
        }
        return;
    }
    if (ctx_ == Ctx::None && field_ == Field::None && d == rdfDepth_ + 2 &&
        resolve(stack_[d - 2].qname, true).ns == Ns::Rdf &&
        resolve(stack_[d - 2].qname, true).local == "Description") {
        if (n.ns == Ns::TPg && n.local == "Fonts") {
            ctx_ = Ctx::Fonts;
        } else if (n.ns == Ns::TPg && n.local == "MaxPageSize") {
            ctx_ = Ctx::PageSize;
            facts_.pageSize = true;
        } else if (n.ns == Ns::MM && n.local == "Manifest") {
            ctx_ = Ctx::Manifest;
            facts_.manifest = true;
        } else if (n.ns == Ns::TPg && n.local == "PlateNames" && !facts_.plates) {
            ctx_ = Ctx::Plates;
            facts_.plates = true;
        } else if (const Field f = propertyOf(n); f != Field::None) {
            field_ = f;
            fieldDepth_ = d;
            text_.clear();
            return;
        }
        ctxDepth_ = d;
    }
    if (ctx_ == Ctx::None) return;
    if (ctx_ == Ctx::Manifest && d == ctxDepth_ + 2 && n.ns == Ns::Rdf && n.local == "li") {
        item_ = true;
        itemForm_.clear();
        itemPath_.clear();
    }
    // A plate is the text of an item of the list (PlateNames, rdf:Seq, rdf:li).
    if (ctx_ == Ctx::Plates) {
        if (d == ctxDepth_ + 2 && n.ns == Ns::Rdf && n.local == "li" && field_ == Field::None) {
            field_ = Field::Plate;
            fieldDepth_ = d;
            text_.clear();
        }
        return;
    }
    for (const Attr& a : attrs) {
        if (a.name.empty()) continue;
        const Field f = fieldOf(resolve(a.name, false));
        if (f != Field::None) store(f, a.value);
    }
    const Field f = fieldOf(n);
    if (f != Field::None && field_ == Field::None) {
        field_ = f;
        fieldDepth_ = d;
        text_.clear();
    }
}

void XmpReader::onEnd() {
    const std::size_t d = stack_.size();
    if (field_ != Field::None && d == fieldDepth_) {
        store(field_, std::move(text_));
        text_.clear();
        field_ = Field::None;
    }
    if (item_ && d == ctxDepth_ + 2) {
        if (itemForm_ == "EmbedByReference" && !itemPath_.empty() &&
            facts_.links.size() < XmpLimits::kItems &&
            std::find(facts_.links.begin(), facts_.links.end(), itemPath_) == facts_.links.end())
            facts_.links.push_back(itemPath_);
        item_ = false;
    }
    if (ctx_ != Ctx::None && d == ctxDepth_) ctx_ = Ctx::None;
}

}  // namespace morvane
