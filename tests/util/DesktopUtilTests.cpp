/*
 * Checks the helpers that deal with the desktop, the program's path and the environment. The
 * message and cursor tests make a TTestDesktop first, since its constructor installs it as the
 * current desktop and its destructor takes it away again. What the helpers did is then read from
 * its fields.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "D_Util.h"
#include "TTestDesktop.h"

namespace {

// The code is shown in upper-case hex, padded to four places but not cut to them. A negative code
// shows as its 32-bit pattern: -301 is 0x100000000 - 0x12D, which is FFFFFED3.
TEST(DesktopUtil, ErrorCodeTextFillsFourPlacesWithBlanks) {
    struct Case {
        int code;
        std::string text;
    } cases[] = {
        {5, "Error    5: DSChangeCurrentTree"},
        {0xABCD, "Error ABCD: DSChangeCurrentTree"},
        {0x12345, "Error 12345: DSChangeCurrentTree"},
        {0xFF, "Error   FF: DSChangeCurrentTree"},
        {-1, "Error FFFFFFFF: DSChangeCurrentTree"},
        {-301, "Error FFFFFED3: DSChangeCurrentTree"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorCodeText(c.code, "DSChangeCurrentTree"), c.text);
    }
}

TEST(DesktopUtil, ShowErrorCodeShowsOneErrorBoxUnlessZero) {
    TTestDesktop desktop;
    ShowErrorCode(0, "Nothing");
    EXPECT_TRUE(desktop.messages.empty());
    ShowErrorCode(5, "DSChangeCurrentTree");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].kind, TMsgKind::Error);
    EXPECT_EQ(desktop.messages[0].buttons, TMsgButtons::Ok);
    EXPECT_EQ(desktop.messages[0].text, "Error    5: DSChangeCurrentTree");
}

TEST(DesktopUtil, CursorIsSavedAndPutBack) {
    TTestDesktop desktop;
    // Starts as a shape the desktop does not have, so the check for Default proves that the call
    // stored the old cursor.
    TCursorShape saved = TCursorShape::Hourglass;
    SaveCursorHourglass(saved);
    EXPECT_EQ(saved, TCursorShape::Default);
    EXPECT_EQ(desktop.cursor, TCursorShape::Hourglass);
    RestoreCursor(saved);
    EXPECT_EQ(desktop.cursor, TCursorShape::Default);
}

// Only the last dot of the last path part starts an extension. The new one may come with or
// without its dot, and an empty one still leaves the dot.
TEST(DesktopUtil, ChangeExt) {
    struct Case {
        std::string file, ext, result;
    } cases[] = {
        {"/opt/tf/treefell", "txt", "/opt/tf/treefell.txt"},
        {"/opt/tf/treefell.bin", ".txt", "/opt/tf/treefell.txt"},
        {"/opt/tf/treefell.bin", "", "/opt/tf/treefell."},
        {"/opt/t.f/treefell", "txt", "/opt/t.f/treefell.txt"},  // a dot in a folder is no extension
        {"a.b.c", "txt", "a.b.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangeExt(c.file, c.ext), c.result) << c.file;
    }
}

TEST(DesktopUtil, ExeFileNameIsTheProgramsOwnPath) {
    std::string exe = ExeFileName();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    // Holds only while the test program is built under the name util_tests.
    EXPECT_EQ(exe.substr(exe.find_last_of('/') + 1), "util_tests");
}

TEST(DesktopUtil, GetEnvVar) {
    setenv("TREEFELL_TEST_VARIABLE", "value one", 1);
    EXPECT_EQ(GetEnvVar("TREEFELL_TEST_VARIABLE"), "value one");
    unsetenv("TREEFELL_TEST_VARIABLE");
    EXPECT_EQ(GetEnvVar("TREEFELL_TEST_VARIABLE"), "");
}

}  // namespace
