// Script steps and screen checks shared by the dialog's whole-program
// tests: clicking a row of the list, closing what a failed operation left
// open (a file system that changes, refuses or is full, a heap the listing
// fills), finding a box's message.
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

}  // namespace dlgtest
