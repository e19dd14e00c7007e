// A tree's LDIF file and its journal are read and written only as regular files, never
// through a symbolic link, and what a link points to is left as it is.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "TClientTest.h"

namespace {

// A copy of a password file: one record that is no removal, without a final blank line.
const char* const kPasswordCopy = "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/bin/sh\n";

class ClientFileSafetyTest : public TClientTest {
protected:
    void ExpectStartRefused(const std::string& reason) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClientStart(0, 0), kErrClientNotStarted);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(reason), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
};

TEST_F(ClientFileSafetyTest, ALinkOrAFileThatIsNotRegularIsRefusedAtTheStart) {
    enum class TKind { kLink, kFifo, kDirectory };
    struct TCase {
        TKind kind;
        std::string reason;
    };
    const TCase cases[] = {
        {TKind::kLink, "it is a symbolic link, which is not followed"},
        // Opening a FIFO must not wait for a writer.
        {TKind::kFifo, "it is a FIFO, not a regular file"},
        {TKind::kDirectory, "it is a directory, not a regular file"},
    };
    for (const std::string file : {"tree.ldif", "tree.journal.ldif"}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(file + ": " + c.reason);
            workstation.WriteSingleTree("ACME_TREE", kLdifAcmeAxBy);
            const std::string path = workstation.Folder() + "/" + file;
            const std::string target = file == "tree.ldif" ? kLdifAcmeAxBy : kPasswordCopy;
            std::filesystem::remove(path);
            if (c.kind == TKind::kLink) {
                workstation.AddFile("target", target);
                ASSERT_EQ(symlink("target", path.c_str()), 0);
            } else if (c.kind == TKind::kFifo) {
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            } else {
                ASSERT_TRUE(std::filesystem::create_directory(path));
            }
            ExpectStartRefused(file + ": line 0: cannot be opened: " + c.reason);
            if (c.kind == TKind::kLink) {
                EXPECT_EQ(workstation.ReadFile("target"), target);
            }
            std::filesystem::remove(path);
        }
    }
}

TEST_F(ClientFileSafetyTest, ADeviceIsNoLdifFile) {
    for (const std::string device : {"/dev/null", "/dev/zero"}) {
        SCOPED_TRACE(device);
        workstation.WriteWorkstation(
            R"({"connections": [{"tree": "T", "primary": true}], "trees": {"T": {"ldif": ")" +
            device + R"("}}})");
        ExpectStartRefused(device +
                           ": line 0: cannot be opened: it is a device, not a regular "
                           "file");
    }
}

// A journal that turns into a link or a FIFO after the start takes no record.
TEST_F(ClientFileSafetyTest, ARemovalIsNotWrittenThroughALinkOrIntoAFifo) {
    StartOn(kLdifAcmeAxBy);
    const std::string path = workstation.Folder() + "/tree.journal.ldif";
    workstation.AddFile("target", kPasswordCopy);
    ASSERT_EQ(symlink("target", path.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientRemoveObject(context, ".x.A.Acme"), kErrStoreFailure);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "tree.journal.ldif: cannot be opened: it is a symbolic link"),
              std::string::npos);
    EXPECT_EQ(workstation.ReadFile("target"), kPasswordCopy);

    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClientRemoveObject(context, ".x.A.Acme"), kErrStoreFailure);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("it is a FIFO"), std::string::npos);
    EXPECT_EQ(ListNames(".A.Acme"), (std::vector<std::string>{"x", "B"}));
    FreeContext();
}

}  // namespace
