/*
 * Gives each test a client of its own: NWConnHandle is reset before and after, as a handle left
 * open would make InitNetWare skip the start.
 */
#include "TDirectoryTest.h"

#include "NETWIN32.h"
#include "internal/ClientState.h"

void TDirectoryTest::SetUp() {
    NWConnHandle = kNoConnection;
}

void TDirectoryTest::TearDown() {
    // Freed before the counts below, which would otherwise include the fixture's own context.
    if (ctx != 0) {
        ClientFreeContext(ctx);
    }
    EXPECT_EQ(ClientLiveContexts(), 0);
    EXPECT_EQ(ClientLiveBuffers(), 0);
    ClientShutdown();
    NWConnHandle = kNoConnection;
}

void TDirectoryTest::StartAcme(const std::string& ldif, const std::string& treeFaults) {
    station.WriteAcme(ldif, treeFaults);
    ASSERT_EQ(InitNetWare(), 0);
    ASSERT_EQ(ClientCreateContext(&ctx), 0);
    DSModifyContextFlags(ctx, "+", kFlagTypeless);
    ASSERT_EQ(DSChangeCurrentTree(ctx, "ACME"), 0);
}

std::vector<std::string> ListNames(TContextHandle ctx, const std::string& container) {
    std::vector<std::string> names;
    TNDSObj rec;
    TNWCode code = NDSObjOpen(ctx, container, rec);
    // An empty container opens without error but has no first object to read. Later, any nonzero
    // code ends the loop, so a failed read shows as a shorter list.
    if (code == 0 && rec.objectCount > 0) {
        while (code == 0) {
            names.push_back(rec.objectName);
            code = NDSObjNext(rec);
        }
    }
    NDSObjClose(rec);
    return names;
}

size_t EntriesIn(const std::string& undoText) {
    size_t entries = 0;
    for (size_t at = undoText.find("\ndn: "); at != std::string::npos;
         at = undoText.find("\ndn: ", at + 1)) {
        ++entries;
    }
    return entries;
}
