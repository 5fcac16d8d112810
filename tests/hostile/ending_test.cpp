// The heap at the end of the program: a normal end with records still on
// the heap says so on standard error (what the random-input runs look for);
// an end after an error, or with the heap all free, says nothing.
#include <gtest/gtest.h>

#include "platform/pc/heap.h"
#include "platform/pc/system.h"
#include "tests/platform/child.h"

TEST(HeapAtTheEnd, ANormalEndNotesRecordsStillInUse) {
    struct Case {
        int blocks;
        int code;
        bool note;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{3, 0, true}, Case{2, 1, false}}) {
        SCOPED_TRACE("blocks " + std::to_string(c.blocks) + ", exit code " + std::to_string(c.code));
        testchild::Outcome o = testchild::Run([&c] {
            heap::InitHeap(64);
            heap::SetNilOnFailure(true);
            for (int i = 0; i < c.blocks; ++i) heap::GetMem(16);
            sys::Halt(c.code);
        });
        EXPECT_EQ(o.exitCode, c.code);
        bool noted = o.err.find(std::to_string(c.blocks) + " heap blocks still in use at the end") !=
                     std::string::npos;
        EXPECT_EQ(noted, c.note) << o.err;
    }
}
