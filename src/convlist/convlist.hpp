// The conversion list: its file, its application to the simple view and its editing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/table.hpp"
#include "platform/platform.hpp"
#include "textfile/textfile.hpp"

namespace morvane {

inline constexpr char16_t kListSaved[] = u"保存しました。";

platform::Path listPath();  // mrv.ini beside the executable

// The list before a load: a heading row and one entry row, all empty.
Table emptyList();

// The list used where mrv.ini is missing: under the heading 元の表記,表示名, every format
// Illustrator writes in its private header's %%Creator ("Adobe Illustrator(R) 16.0", the
// older versions "(TM)") with its name from the version table ("CS6").
Table builtInList();
void loadBuiltInList(Table& list);  // the same, written into the list in place
// How a list that was never a file is saved: in the code page when it holds every
// character (as every list before), else in UTF-8 with a byte-order mark.
TextEncoding newListEncoding(const Table& list, const CodePageTable& cp);

enum class ListLoad { Loaded, Missing };
// Fills the list from the file, in the encoding it was saved in (given back through
// `encoding`: UTF-8 with or without a byte-order mark, else the code page); rows read
// before a failure stay. A null device is an empty list. Throws Error.
ListLoad loadList(Table& list, const platform::Path& path, const CodePageTable& cp,
                  TextEncoding* encoding = nullptr);
// The message for a list that exists but cannot be read: the list's full path, then why.
std::string listUnreadable(const platform::Path& path, std::string_view reason);
// Saves in the encoding given, the code page by default.
void saveList(const Table& list, const platform::Path& path, const CodePageTable& cp,
              TextEncoding encoding = TextEncoding::Ansi);

// Replaces the version cells of the simple view by the first matching entry.
void ListConvert(Table& simple, const Table& list);

// The list as ListConvert applies it, for one row at a time. Refers to the list's cells:
// the list must outlive it, unchanged.
class ListConversion {
public:
    explicit ListConversion(const Table& list);
    // What the list puts in place of a version cell; null where it leaves the cell.
    const std::u16string* converted(const std::u16string& cell) const;

private:
    std::unordered_map<std::u16string, const std::u16string*> first_;  // a key's first entry
};

// Row editing, with the selected row ActRow (below 1 counts as 1).
void insertListRow(Table& list, int& actRow);
void deleteListRow(Table& list, int& actRow);
// The delete question for the selected row.
std::u16string deleteQuestion(const Table& list, int actRow);

}  // namespace morvane
