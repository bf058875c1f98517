// A view written as comma-separated lines, heading first, the trailing empty row last.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/table.hpp"
#include "platform/platform.hpp"

namespace morvane {

// The export's readers expect the ANSI code page; scripts may ask for UTF-8 instead.
enum class CsvEncoding { Ansi, Utf8 };

std::string exportBytes(const Table& view, const CodePageTable& cp,
                        CsvEncoding encoding = CsvEncoding::Ansi);
void exportView(const Table& view, const platform::Path& path, const CodePageTable& cp,
                CsvEncoding encoding = CsvEncoding::Ansi);

// Why writing `written` is refused: it is one of the batch's files or the conversion list,
// or the system cannot tell which file it is. `subject` starts the sentence, naming the
// target as the front end shows it; `inputs` names the batch's files in it.
std::optional<std::string> overwriteRefusal(const std::string& subject,
                                            const platform::Path& written,
                                            const std::vector<platform::Path>& files,
                                            const std::string& inputs,
                                            const std::optional<platform::Path>& list);

}  // namespace morvane
