// The fast byte search gives what the literal algorithm gives on the decoded text, with
// its values cut where the program cuts them.
#include "fuzz_support.hpp"
#include "inspect/inspect.hpp"
#include "reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const morvane::CodePageTable& cp = morvane::fuzz::pickCodePage(bytes);
    if (morvane::inspectBytes(bytes, cp) !=
        morvane::test::keptValues(morvane::test::inspectText(morvane::inspectionText(bytes, cp))))
        morvane::fuzz::broken();
    return 0;
}
