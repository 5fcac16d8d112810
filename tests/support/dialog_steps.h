// Script steps and screen checks shared by the dialog's whole-program
// tests: clicking a row of the list, closing what a failed operation left
// open (a file system that changes, refuses or is full, a heap the listing
// fills), finding a box's message, reading the list's rows, the path line,
// the prompt and the panel's size line.
#pragma once

#include <string>
#include <vector>

#include "tests/support/dialog_harness.h"

namespace dlgtest {

// The script line that clicks row `row` of the list (1 at the top).
inline std::string ClickRow(int row) {
    return "click 120 " + std::to_string(at::RowClickY(row));
}

// After a failed operation: the message box closes with Enter, the prompt
// gives up its focus with Esc, the sub-dialog closes with a second Esc.
inline const std::vector<std::string> CloseAfterFailure = {"key enter", "wait 2", "key esc",
                                                           "key esc",   "wait 2", at::Pause};

// The message row of a box of up to 20 characters shows text.
inline bool ShowsMessage(const Shot& s, const std::string& text) {
    return FindText(s, at::MessageY, text) >= 0;
}

// The list's rows first to last (1 at the top), trailing spaces removed.
inline std::vector<std::string> Rows(const Shot& s, int first, int last) {
    std::vector<std::string> rows;
    for (int r = first; r <= last; ++r) rows.push_back(Trim(ReadText(s, at::ListX, at::RowY(r), 13)));
    return rows;
}

// The path line above the list, trailing spaces removed.
inline std::string PathLine(const Shot& s) {
    return Trim(ReadText(s, at::PathX, at::PathY, 38));
}

// The prompt's text, trailing spaces removed.
inline std::string PromptText(const Shot& s) {
    return Trim(ReadText(s, at::PromptX, at::PromptY, 30));
}

// The file panel's size line as drawn, 13 cells: a size, or a mark such as
// DELETED.
inline std::string SizeLine(const Shot& s) {
    return ReadText(s, at::InfoX, at::FileInfoY + 14, 13);
}

}  // namespace dlgtest
