// The conversion list: its file, its application to the simple view and its editing.
#pragma once

#include <functional>
#include <string>

#include "base/table.hpp"
#include "platform/platform.hpp"

namespace morvane {

inline constexpr char16_t kListMissingWarning[] = u"変換リスト [mrv.ini] が見つかりません。";
inline constexpr char16_t kListSaved[] = u"保存しました。";

platform::Path listPath();  // mrv.ini beside the executable

// The list before a load: a heading row and one entry row, all empty.
Table emptyList();

enum class ListLoad { Loaded, Missing };
// Fills the list from the file; rows read before a failure stay. Throws Error.
ListLoad loadList(Table& list, const platform::Path& path, const CodePageTable& cp);
void saveList(const Table& list, const platform::Path& path, const CodePageTable& cp);

// Replaces the version cells of the simple view by the first matching entry.
void ListConvert(Table& simple, const Table& list);

// Row editing, with the selected row ActRow (below 1 counts as 1).
void insertListRow(Table& list, int& actRow);
void deleteListRow(Table& list, int& actRow);
// The delete question for the selected row.
std::u16string deleteQuestion(const Table& list, int actRow);

}  // namespace morvane
