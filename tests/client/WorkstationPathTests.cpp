// Which workstation file is read: the named one, else the first that exists of the
// program's folder, the user's configuration and the system's.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TWorkstationFixture.h"
#include "internal/TWorkstationConfig.h"

namespace {

TEST(WorkstationPath, TheFirstPlaceThatHoldsAFileWins) {
    TWorkstationFixture scratch;
    const std::string root = scratch.Folder();
    const std::string program = root + "/bin";
    const std::string configHome = root + "/config";
    const std::string home = root + "/home";
    const std::string system = root + "/etc";
    for (const std::string& folder :
         {program, configHome + "/treefell", home + "/.config/treefell", system}) {
        std::filesystem::create_directories(folder);
    }
    auto place = [](const std::string& folder) {
        std::ofstream(folder + "/workstation.json") << "{}";
    };
    auto remove = [](const std::string& folder) {
        std::filesystem::remove(folder + "/workstation.json");
    };
    auto path = [&](const std::string& named, const std::string& xdg) {
        return WorkstationPathFrom(named, program, xdg, home, system);
    };

    // Nothing anywhere: the place beside the program is named.
    EXPECT_EQ(path("", ""), program + "/workstation.json");
    place(system);
    EXPECT_EQ(path("", ""), system + "/workstation.json");
    place(home + "/.config/treefell");
    EXPECT_EQ(path("", ""), home + "/.config/treefell/workstation.json");
    // XDG_CONFIG_HOME replaces ~/.config; with no file there the system's is next.
    EXPECT_EQ(path("", configHome), system + "/workstation.json");
    place(configHome + "/treefell");
    EXPECT_EQ(path("", configHome), configHome + "/treefell/workstation.json");
    // A relative XDG_CONFIG_HOME is ignored, never read against the current folder.
    EXPECT_EQ(path("", "config"), home + "/.config/treefell/workstation.json");
    place(program);
    EXPECT_EQ(path("", configHome), program + "/workstation.json");
    // The variable wins over every file.
    EXPECT_EQ(path("/else/where.json", configHome), "/else/where.json");
    remove(program);
    remove(configHome + "/treefell");
    remove(home + "/.config/treefell");
    // A relative HOME is ignored too.
    EXPECT_EQ(WorkstationPathFrom("", program, "", "home", system), system + "/workstation.json");
}

}  // namespace
