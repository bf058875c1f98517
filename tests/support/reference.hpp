// The inspection done literally on the whole text, step by step as the selection rules
// describe it. Slow; the tests hold the byte search to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "inspect/inspect.hpp"

namespace morvane::test {

// The position (from 1) of Substr in S at or after offset Index (from 0); 0 when none.
std::int64_t PosAfter(std::u16string_view Substr, std::u16string_view S, std::int64_t Index);

// The hidden multi-line control that holds the inspection text, with its selection:
// the text reads back exactly as set; a start clamps to the length; an end below 0 or
// past the length is the length; the selected text runs from start to end.
class Memo {
public:
    void clear() { setText({}); }
    void setText(std::u16string t) {
        text_ = std::move(t);
        start_ = end_ = 0;
    }
    const std::u16string& text() const { return text_; }
    void setSelStart(std::int64_t s);
    void setSelLength(std::int64_t v);
    std::u16string selText() const;

private:
    std::int64_t length() const { return static_cast<std::int64_t>(text_.size()); }
    std::u16string text_;
    std::int64_t start_ = 0, end_ = 0;
};

// The inspection of the inspection text.
InspectionResult inspectText(std::u16string_view T);
// The values as the program keeps them: each cut after kValueLimit units.
InspectionResult keptValues(InspectionResult r);

}  // namespace morvane::test
