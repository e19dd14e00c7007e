#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "InstalledFiles.h"
#include "TWorkstationFixture.h"

namespace {

TEST(InstalledFiles, BesideTheProgramFirstThenTheInstalledDataFolder) {
    TWorkstationFixture scratch;
    const std::string bin = scratch.Folder() + "/usr/bin";
    const std::string data = scratch.Folder() + "/usr/share/treefell";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(data);
    const std::string program = bin + "/treefell";
    const std::string fromProgram = "../share/treefell";

    // Neither: the place beside the program is named.
    EXPECT_EQ(ShippedFileWithExt(program, "txt", fromProgram), bin + "/treefell.txt");
    std::ofstream(data + "/treefell.txt") << "installed";
    EXPECT_EQ(ShippedFileWithExt(program, "txt", fromProgram),
              bin + "/../share/treefell/treefell.txt");
    std::ofstream(bin + "/treefell.txt") << "beside";
    EXPECT_EQ(ShippedFileWithExt(program, "txt", fromProgram), bin + "/treefell.txt");
    // A program without an absolute path looks nowhere else.
    std::filesystem::remove(bin + "/treefell.txt");
    EXPECT_EQ(ShippedFileWithExt("treefell", "txt", fromProgram), "treefell.txt");
    // A folder in the data folder's place is no file.
    std::filesystem::remove(data + "/treefell.txt");
    std::filesystem::create_directory(data + "/treefell.txt");
    EXPECT_EQ(ShippedFileWithExt(program, "txt", fromProgram), bin + "/treefell.txt");
}

}  // namespace
