// The object iterator: batches, its own context and buffer, failures and release.

#include "NETWIN32.h"
#include "TDirectoryTest.h"
#include "internal/ClientState.h"

namespace {

using IteratorTest = TDirectoryTest;

// ou=Big under o=Acme holding `count` users u0000, u0001, ... in that order.
std::string BigLdif(int count) {
    std::string entries = OuEntry("ou=Big,o=Acme", "Big");
    for (int index = 0; index < count; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "u%04d", index);
        entries += UserEntry(std::string("cn=") + name + ",ou=Big,o=Acme", name);
    }
    return AcmeLdif(entries);
}

// Must format names exactly as BigLdif does, since the tests compare a listing with this vector
// element by element: index 7 gives "u0007" in both.
std::vector<std::string> BigNames(int count) {
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "u%04d", index);
        names.push_back(name);
    }
    return names;
}

TEST_F(IteratorTest, AnEmptyContainerEndsAtTheFirstNext) {
    StartAcme(kLdifAcmeAxBy);
    // Removing y leaves B an existing container with nothing in it.
    ASSERT_EQ(DSRemoveObject(ctx, ".y.B.A.Acme"), 0);
    TNDSObj rec;
    // Stale bits set beforehand, so that the zero expected below proves the open clears them.
    rec.objectInfo.flags = 0xFF;
    ASSERT_EQ(NDSObjOpen(ctx, "B.A.Acme", rec), 0);
    EXPECT_EQ(rec.objectName, "");
    EXPECT_EQ(rec.objectInfo.flags, 0u);
    EXPECT_EQ(rec.objectCount, 0);
    EXPECT_EQ(rec.containerName, ".B.A.Acme");
    // The caller's context and the iterator's own: an open that finds no object still succeeds and
    // holds its resources.
    EXPECT_EQ(ClientLiveContexts(), 2);
    EXPECT_EQ(ClientLiveBuffers(), 1);

    // Reaching the end releases the context and the buffer at once, without waiting for a close.
    EXPECT_EQ(NDSObjNext(rec), -1);
    EXPECT_EQ(ClientLiveContexts(), 1);
    EXPECT_EQ(ClientLiveBuffers(), 0);
    EXPECT_EQ(rec.context, 0u);
    EXPECT_EQ(rec.resultBuffer, 0u);
    // Closing after the end, even twice, must release nothing more; the one context left is the
    // caller's.
    NDSObjClose(rec);
    NDSObjClose(rec);
    EXPECT_EQ(ClientLiveContexts(), 1);
}

TEST_F(IteratorTest, ReadsNameClassAndFlagsThroughItsOwnContext) {
    StartAcme(kLdifAcmeAxBy);
    TNDSObj rec;
    ASSERT_EQ(NDSObjOpen(ctx, ".A.Acme", rec), 0);
    EXPECT_EQ(rec.objectName, "x");
    EXPECT_EQ(rec.objectInfo.flags & kObjectIsContainer, 0u);
    // The open itself reads the first object, so x counts as read before any call of NDSObjNext.
    EXPECT_EQ(rec.readCount, 1);

    // The iterator's context points at the container; the caller's is left alone.
    std::string own, callers;
    DSGetNameContext(rec.context, own);
    DSGetNameContext(ctx, callers);
    EXPECT_EQ(own, "A.Acme");
    EXPECT_EQ(callers, "Acme");
    uint32_t word = 0;
    ASSERT_EQ(ClientReadContextValue(rec.context, kContextFlags, &word), 0);
    // Both bits of the mask must be set; the other flags are not looked at.
    EXPECT_EQ(word & 0x14u, 0x14u);

    ASSERT_EQ(NDSObjNext(rec), 0);
    EXPECT_EQ(rec.objectName, "B");
    EXPECT_NE(rec.objectInfo.flags & kObjectIsContainer, 0u);
    EXPECT_EQ(NDSObjNext(rec), -1);
}

TEST_F(IteratorTest, DeliversEveryBatchInOrderAskingForTheSameContainer) {
    StartAcme(BigLdif(600));
    // Recording is switched on just before the listing and off at the end of the test, so that
    // later listings are not recorded.
    ClientRecordListRequests(true);
    EXPECT_EQ(ListNames(ctx, "Big.Acme"), BigNames(600));
    const std::vector<std::string>& requests = ClientListRequests();
    // At least three requests show that 600 names take several batches, so follow-up requests are
    // checked as well as the first.
    EXPECT_GT(requests.size(), 2u);
    for (const std::string& request : requests) {
        EXPECT_EQ(request, ".Big.Acme");
    }
    ClientRecordListRequests(false);
}

TEST_F(IteratorTest, AnEmptyBatchInTheMiddleIsPassedOver) {
    StartAcme(BigLdif(600), R"({"emptyBatch": {"Big.Acme": 2}})");
    // The second batch really comes back empty while more follow.
    TNDSObj rec;
    ASSERT_EQ(NDSObjOpen(ctx, ".Big.Acme", rec), 0);
    // The open took the first batch, so this direct fetch asks for the second, the one set to come
    // back empty.
    ASSERT_EQ(NDSObjFetch(rec), 0);
    EXPECT_EQ(rec.objectCount, 0);
    // With a count of 0, only the handle tells an empty batch from the end of the listing.
    EXPECT_NE(rec.iterationHandle, kNoIteration);
    NDSObjClose(rec);

    EXPECT_EQ(ListNames(ctx, ".Big.Acme"), BigNames(600));
}

TEST_F(IteratorTest, AFailedReadCountsAsReadAndLeavesTheNameEmpty) {
    StartAcme(kLdifAcmeAxBy, R"({"nextObject": {"B.A.Acme": -302}})");
    TNDSObj rec;
    ASSERT_EQ(NDSObjOpen(ctx, ".A.Acme", rec), 0);
    // The open already read x, so this call meets B, whose read is set to fail.
    EXPECT_EQ(NDSObjNext(rec), -302);
    EXPECT_EQ(rec.objectName, "");
    // One for x and one for the failed read of B.
    EXPECT_EQ(rec.readCount, 2);
    NDSObjClose(rec);
    EXPECT_EQ(ClientLiveBuffers(), 0);
}

TEST_F(IteratorTest, AFailedOpenHoldsNothingOnceClosed) {
    StartAcme(kLdifAcmeAxBy, R"({"list": {"B.A.Acme": -302}})");
    const struct {
        const char* container;
        TNWCode code;
    } cases[] = {{".B.A.Acme", -302}, {".Nowhere.Acme", kErrNoSuchEntry}};
    for (const auto& c : cases) {
        TNDSObj rec;
        EXPECT_EQ(NDSObjOpen(ctx, c.container, rec), c.code) << c.container;
        // A failed open must still be closed; only after that are the counts expected to be back
        // to the caller's single context and no buffer.
        NDSObjClose(rec);
        EXPECT_EQ(ClientLiveContexts(), 1) << c.container;
        EXPECT_EQ(ClientLiveBuffers(), 0) << c.container;
    }
}

}  // namespace
