// Error texts: the code in hexadecimal, then the error-text library's or the system's text.

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "TDirectoryTest.h"

namespace {

namespace fs = std::filesystem;

const std::string kStandIn = STANDIN_FOLDER;
const std::string kTextless = TEXTLESS_FOLDER;

// A folder without any error-text library.
class EmptyFolder {
public:
    EmptyFolder() {
        std::string pattern = (fs::temp_directory_path() / "treefell-nwerr-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path = pattern;
    }
    ~EmptyFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

struct TTextCase {
    TNWCode code;
    const char* text;
};

TEST(ErrorTextTest, TheLibraryInTheProgramFolderAnswersFirst) {
    const TTextCase cases[] = {
        {1, "0x0001 (Stand-in text)"},
        {2, "0x0002 ()"},                    // a null answer
        {3, "0x0003 ()"},                    // an empty answer
        {5, "0x0005 (Input/output error)"},  // "Unknown error": the system's text
        {0x8801, "0x8801 ()"},               // no one knows better
        {-301, "0xFFFFFED3 ()"},
        {0x12345, "0x12345 ()"},
    };
    for (const TTextCase& c : cases) {
        EXPECT_EQ(NWErrorTextFrom(c.code, kStandIn), c.text) << c.code;
    }
}

TEST(ErrorTextTest, ALibraryWithoutTheTextFunctionGivesTheSystemsText) {
    EXPECT_EQ(NWErrorTextFrom(5, kTextless), "0x0005 (Input/output error)");
    EXPECT_EQ(NWErrorTextFrom(2, kTextless), "0x0002 (No such file or directory)");
    EXPECT_EQ(NWErrorTextFrom(-301, kTextless), "0xFFFFFED3 ()");
}

TEST(ErrorTextTest, TheLibraryIsUnloadedAfterEveryText) {
    const std::string path = kStandIn + "/libnwerr.so";
    EXPECT_EQ(NWErrorTextFrom(1, kStandIn), "0x0001 (Stand-in text)");
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(ErrorTextTest, ALibraryPlantedInTheCurrentFolderIsNeverLoaded) {
    EmptyFolder planted;
    fs::copy_file(kStandIn + "/libnwerr.so", planted.path / "libnwerr.so");
    EmptyFolder program;
    const fs::path before = fs::current_path();
    fs::current_path(planted.path);

    // The stand-in would answer "Stand-in text" for code 1; no other library knows code 1.
    for (const std::string& folder :
         {program.path.string(), std::string(), std::string("."), std::string("./")}) {
        std::string text = NWErrorTextFrom(1, folder);
        EXPECT_EQ(text.find("Stand-in"), std::string::npos) << "folder '" << folder << "'";
        EXPECT_TRUE(text.starts_with("0x0001")) << text;
    }
    fs::current_path(before);
}

// Run by ctest with the stand-in's folder and a relative entry on LD_LIBRARY_PATH.
TEST(ErrorTextTest, AbsoluteEntriesOfTheSearchPathAreStillSearched) {
    const char* searchPath = std::getenv("LD_LIBRARY_PATH");
    if (searchPath == nullptr || std::string(searchPath).find(kStandIn) == std::string::npos) {
        GTEST_SKIP() << "needs the stand-in's folder on LD_LIBRARY_PATH";
    }
    EmptyFolder program;
    EXPECT_EQ(NWErrorTextFrom(1, program.path.string()), "0x0001 (Stand-in text)");
}

// Also run by ctest with a relative entry on LD_LIBRARY_PATH: the system's own folders
// must stay on the list that is searched then.
TEST(ErrorTextTest, TheSearchFoldersAreAbsoluteAndHoldTheSystemFolders) {
    std::vector<std::string> folders = NWLibrarySearchFolders();
    for (const std::string& folder : folders) {
        EXPECT_TRUE(folder.starts_with('/')) << folder;
    }
    bool systemFolder = std::any_of(folders.begin(), folders.end(), [](const std::string& folder) {
        return folder == "/lib" || folder == "/usr/lib";
    });
    EXPECT_TRUE(systemFolder);
}

TEST(ErrorTextTest, WithoutAnyLibraryTheCodeStandsAlone) {
    EmptyFolder program;
    EXPECT_EQ(NWErrorTextFrom(1, program.path.string()), "0x0001");
}

TEST(ErrorTextTest, TheProgramFolderIsTheTestProgramsOwn) {
    EXPECT_EQ(NWProgramFolder(), fs::canonical("/proc/self/exe").parent_path().string());
}

TEST(ErrorTextTest, TheErrorTextLibraryBesideTheProgramIsUsed) {
    ASSERT_TRUE(fs::exists(NWProgramFolder() + "/libnwerr.so"));
    std::string text = NWErrorText(kErrNoSuchEntry);
    EXPECT_TRUE(text.starts_with("0xFFFFFED3 (")) << text;
    EXPECT_NE(text, "0xFFFFFED3 ()");  // the library knows its own directory codes
}

TEST(ReportErrorTest, ShowsOneErrorBoxForANonZeroCode) {
    TTestDesktop desktop;
    NWReportError(0, "Nothing");
    EXPECT_TRUE(desktop.messages.empty());

    NWReportError(kErrNoAccess, "DSRemoveObject");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].kind, TMsgKind::Error);
    EXPECT_EQ(desktop.messages[0].buttons, TMsgButtons::Ok);
    EXPECT_EQ(desktop.messages[0].text,
              "DSRemoveObject returned error " + NWErrorText(kErrNoAccess));
}

}  // namespace
