// The debug trace: the switch word, and one line per message in the trace
// file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Cp1251.h"
#include "platform/DebugTrace.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;
using plexa::test::ReadBytes;
using plexa::test::ScopedVariable;

TEST(DebugTrace, OnlyTheWordOnInAnyLetterCaseSwitchesItOn) {
    for (const char* on : {"ON", "On", "on", "oN"}) EXPECT_TRUE(plexa::IsDebugSwitchOn(on)) << on;
    // Neither blanks nor a partial word are accepted: "ON " and "one" both leave the trace off.
    for (const char* off : {"", "1", "O", "ON ", " on", "one", "OFF", "true"})
        EXPECT_FALSE(plexa::IsDebugSwitchOn(off)) << off;
    EXPECT_FALSE(plexa::IsDebugSwitchOn(nullptr));
}

TEST(DebugTrace, WritesOneUtf8LinePerMessage) {
    // mkdtemp writes the real name over the X's, so the string must be writable and holds the
    // folder's path afterwards.
    std::string pattern = (fs::temp_directory_path() / "plexa-trace-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path trace = fs::path(pattern) / "trace.log";
    {
        // The block gives the variable its old value back before the file is read.
        ScopedVariable traceFile("PLEXA_TRACE_FILE", trace.c_str());
        plexa::SetDebugTraceEnabled(true);
        plexa::DebugTrace(std::string("Грешка при запис"_w));
        plexa::DebugTrace("second\n");
        plexa::SetDebugTraceEnabled(false);
        plexa::DebugTrace("dropped");
    }
    // A message that ends in a line break gets no second one, and the one sent after switching off
    // is missing.
    EXPECT_EQ(ReadBytes(trace), "Грешка при запис\nsecond\n");
    fs::remove_all(pattern);
}
