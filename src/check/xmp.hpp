// The facts a print shop checks, read from a file's XMP packet as it streams past.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// Bounds that keep hostile packets from taking time or memory without end.
struct XmpLimits {
    static constexpr std::size_t kPacketBytes = 64u << 20;  // read no further into a packet
    static constexpr std::size_t kDepth = 128;              // nested elements
    static constexpr std::size_t kBindings = 512;           // namespace declarations in scope
    static constexpr std::size_t kAttributes = 64;          // per element; more are ignored
    static constexpr std::size_t kName = 256;               // bytes of a name
    static constexpr std::size_t kValue = 4096;             // bytes of a value; more are cut
    static constexpr std::size_t kTag = 1u << 20;           // bytes of a tag, '<' to '>'
    static constexpr std::size_t kItems = 1000;             // fonts, links, plates
};

// What the packet says, in raw UTF-8 with entities resolved.
struct XmpFacts {
    bool rdf = false;                // the packet has an rdf:RDF element
    bool manifest = false;           // it has a document manifest
    std::vector<std::string> fonts;  // stFnt:fontName of the document's Fonts list
    std::vector<std::string> links;  // stRef:filePath of the manifest's linked items
    bool pageSize = false;           // MaxPageSize was given
    std::string pageW, pageH, pageUnit;
    bool plates = false;                  // the document lists its plates
    std::vector<std::string> plateNames;  // PlateNames' items, in order
    // As the file writes them, element or attribute; empty when it does not.
    std::string transparency, overprint, pages;

    // Empties every field, the lists keeping their memory for the next packet.
    void clear() {
        rdf = manifest = pageSize = plates = false;
        for (auto* list : {&fonts, &links, &plateNames}) list->clear();
        for (auto* s : {&pageW, &pageH, &pageUnit, &transparency, &overprint, &pages}) s->clear();
    }
};

// A streaming reader of one XMP packet: namespace-aware, so `xapTPg:` and `xmpTPg:`
// (or any prefix) read the same. Fed from the packet's first '<' on, in pieces of any
// size; it stops at the end of its root element, at `<?xpacket end`, at the first
// malformed construct, or at a limit, and keeps what it found before that. A tag is read
// whole: where it lies in one piece, in place; where it runs on into the next, from a copy.
class XmpReader {
public:
    static constexpr std::size_t kSlotBits = 6;  // the names and scopes kept: 64 of each
    XmpReader();
    // Ready for another packet; the memory already taken is kept.
    void reset();
    // Takes bytes of the packet; returns how many it used (fewer only once it is done).
    std::size_t feed(const char* p, std::size_t n);
    bool done() const { return state_ == St::Done; }
    // The file ended.
    void finish();
    const XmpFacts& facts() const { return facts_; }

private:
    enum class St : std::uint8_t {
        Text,
        Lt,  // after a '<' that ended a piece
        Tag,
        Pi,
        Bang,
        CommentOpen,
        Comment,
        CdataOpen,
        Cdata,
        Done,
    };
    enum class Ns : std::uint8_t { Other, Rdf, TPg, StDim, StFnt, MM, StMfs, StRef };
    // The elements and attributes the check reads, by namespace and local name.
    enum class El : std::uint8_t {
        Other,
        Rdf,
        Description,
        Li,
        Fonts,
        MaxPageSize,
        Manifest,
        PlateNames,
        Transparency,
        Overprint,
        Pages,
        FontName,
        W,
        H,
        Unit,
        LinkForm,
        FilePath
    };
    // In the tag being read, which outlives them.
    struct Attr {
        std::string_view name, value;
    };
    struct Binding {
        std::uint32_t prefix, prefixSize;  // in prefixes_
        std::uint64_t head;                // its first 8 bytes, told apart without a call
        std::uint64_t scope;               // the scope it makes with those before it
        Ns ns;
    };
    struct Frame {
        std::uint64_t first, last;     // the qualified name's words (see nameWords)
        std::uint32_t name, nameSize;  // where a longer name is kept in names_, and its size
        std::uint32_t bindings;        // bindings in scope before this element
        El el;
    };
    enum class Field : std::uint8_t {
        None,
        Font,
        W,
        H,
        Unit,
        LinkForm,
        Path,
        Plate,
        Transparency,
        Overprint,
        Pages
    };
    enum class Ctx : std::uint8_t { None, Fonts, PageSize, Manifest, Plates };

    void fail() { state_ = St::Done; }
    std::size_t text(const char* p, std::size_t i, std::size_t n);
    std::size_t tag(const char* p, std::size_t i, std::size_t n);
    std::size_t instruction(const char* p, std::size_t i, std::size_t n);
    // Reads the start or end tag at t[0] == '<' from the n bytes at t: the bytes it took,
    // or kMore when they end before the tag does (and nothing was done).
    static constexpr std::size_t kMore = static_cast<std::size_t>(-1);
    std::size_t readTag(const char* t, std::size_t n);
    void markupByte(char c);  // a byte of a comment or CDATA
    void cdataByte(char c);
    void startTagDone(std::string_view qname, bool empty);
    void endTag(std::string_view qname);
    void close();                                              // the open element ends
    bool named(const Frame& f, std::string_view qname) const;  // qname is f's name
    // What a qualified name stands for in the bindings in scope; an attribute without a
    // prefix is in no namespace.
    El resolve(std::string_view qname, bool element) const;
    // The same, given the name's words when it is short (see nameWords).
    El resolve(std::string_view qname, bool element, bool isShort, std::uint64_t first,
               std::uint64_t last) const;
    El resolveAnew(std::string_view qname, bool element) const;  // without what was seen
    // The scope of the bindings `from` and one more, of `prefix` to `ns`.
    std::uint64_t scopeAfter(std::uint64_t from, std::string_view prefix, Ns ns);
    void onStart(El el);
    void onEnd();
    Field fieldOf(El el) const;
    static Field propertyOf(El el);
    void store(Field f, std::string_view value);
    void processingInstruction();

    St state_ = St::Text;
    std::size_t consumed_ = 0;
    int match_ = 0;      // progress through "--", "[CDATA[", "-->", "]]>" or "?>"
    std::string tag_;    // a tag that runs on into the next piece, from its '<'
    char tagQuote_ = 0;  // the quote of a value still open at the end of tag_
    std::array<Attr, XmpLimits::kAttributes> attrs_;  // the first attrCount_: the tag's
    std::size_t attrCount_ = 0;
    std::string pi_;
    std::vector<Binding> bindings_;
    std::string prefixes_;  // the bindings' prefixes, end to end
    // Scopes, numbered by the declarations in them: the same declarations in the same order
    // have the same number, kept from packet to packet while its step stays in steps_.
    static constexpr std::uint64_t kNoBindings = 1;
    std::uint64_t scope() const { return bindings_.empty() ? kNoBindings : bindings_.back().scope; }
    struct Step {
        std::uint64_t from = 0, first = 0, last = 0, to = 0;
        std::uint32_t tag = 0;  // the prefix's size and the namespace
    };
    std::array<Step, std::size_t{1} << kSlotBits> steps_{};
    std::uint64_t nextScope_ = kNoBindings + 1;
    // What names stood for in a scope, by the name's words (see nameWords).
    struct Seen {
        std::uint64_t scope = 0, first = 0, last = 0;
        std::uint32_t tag = 0;  // the name's size, and whether it names an element
        El el = El::Other;
    };
    mutable std::array<Seen, std::size_t{1} << kSlotBits> seen_{};
    const char* tagEnd_ = nullptr;  // the end of the bytes the tag being read lies in
    std::vector<Frame> stack_;
    std::string names_;  // the open elements' names longer than 16 bytes

    // What the elements mean.
    std::size_t rdfDepth_ = 0;  // depth of rdf:RDF, 0 before it
    // Depth of an element whose content can say nothing the check reads (a history, a
    // thumbnail, the swatches, a pantry of placed documents), 0 outside one: its
    // descendants are only matched up, never resolved.
    std::size_t skimDepth_ = 0;
    Ctx ctx_ = Ctx::None;
    std::size_t ctxDepth_ = 0;
    bool item_ = false;
    std::string itemForm_, itemPath_;
    Field field_ = Field::None;
    std::size_t fieldDepth_ = 0;
    std::string text_;
    std::string resolved_;  // a value with its entities resolved, its memory kept
    XmpFacts facts_;
};

// Resolves the five predefined entities and character references; an unknown or broken
// reference is kept as it stands.
std::string resolveEntities(std::string_view raw);

}  // namespace morvane
