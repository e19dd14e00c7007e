// Faults declared in the workstation file, per tree and per object.

#include "TClientTest.h"

namespace {

// Each test writes its faults into the workstation file before the start, then makes ordinary
// client calls and checks that the declared code comes back from the right one.
class ClientFaultsTest : public TClientTest {
protected:
    // The A/x/B/y tree with `faults` declared for it, and a context on it (typeless).
    void StartWithFaults(const std::string& faults) {
        // The big container's text already holds o=Acme, so the small tree is added from its ou=A
        // record on; a second o=Acme record would repeat an entry.
        workstation.AddFile(
            "acme.ldif",
            BigContainerLdif(200) + "\n" +
                std::string(kLdifAcmeAxBy).substr(std::string(kLdifAcmeAxBy).find("dn: ou=A")));
        // The text in faults must be a complete JSON object. The three braces after it close the
        // tree, the list of trees and the whole document.
        workstation.WriteWorkstation(
            R"({"connections": [{"tree": "ACME_TREE", "user": "Admin.Acme", "primary": true}],
                "trees": {"ACME_TREE": {"ldif": "acme.ldif", "defaultContext": "A.Acme",
                                        "faults": )" +
            faults + "}}}");
        ASSERT_EQ(ClientStart(0, 0), 0);
        ASSERT_EQ(ClientCreateContext(&context), 0);
        uint32_t flags = kFlagTypeless;
        ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &flags), 0);
    }

    // Returns the code of a single list call. The checks are EXPECT because ASSERT cannot be used
    // in a function that returns a value, and the buffer is freed whether or not the listing
    // failed.
    TNWCode ListFirstBatch(const char* container) {
        TResultBuffer buffer = 0;
        EXPECT_EQ(ClientAllocResultBuffer(kResultBufferSize, &buffer), 0);
        TIterationHandle iteration = kNoIteration;
        TNWCode code = ClientListSubordinates(context, container, &iteration, buffer);
        EXPECT_EQ(ClientFreeResultBuffer(buffer), 0);
        return code;
    }
};

TEST_F(ClientFaultsTest, StartClientFault) {
    // 65535 is 0xFFFF, the value ClientStart must hand back unchanged. After such a start the
    // client counts as not started.
    workstation.WriteWorkstation(R"({"faults": {"startClient": 65535}, "connections": []})");
    EXPECT_EQ(ClientStart(0, 0), 0xFFFF);
    TContextHandle handle = 0;
    EXPECT_EQ(ClientCreateContext(&handle), kErrNotStarted);
}

TEST_F(ClientFaultsTest, TreeUserAndDefaultContextFaults) {
    StartWithFaults(R"({"changeTree": -313, "currentUser": -302, "defaultContext": -301})");
    // The context is already on this tree, yet setting the name again still meets the fault.
    EXPECT_EQ(ClientSetContextValue(context, kContextTreeName, "acme_tree"), kErrStoreFailure);
    char text[kUserNameSize];
    EXPECT_EQ(ClientCurrentUser(context, text), kErrNoAccess);
    EXPECT_EQ(ClientDefaultNameContext(context, kContextTextSize, text), kErrNoSuchEntry);
    FreeContext();
}

TEST_F(ClientFaultsTest, ListAndRemoveFaultsHitTheirObjectByAnyFormOfItsName) {
    // The faults are written in mixed case and without types, while the calls use typed, typeless
    // and relative names; all must lead to the same object.
    StartWithFaults(R"({"list": {"b.a.ACME": -302}, "remove": {"y.B.A.Acme": -302}})");
    EXPECT_EQ(ListFirstBatch(".B.A.Acme"), kErrNoAccess);
    EXPECT_EQ(ListFirstBatch(".OU=B.OU=A.O=Acme"), kErrNoAccess);
    // The fault on B does not reach its parent, which still lists.
    EXPECT_EQ(ListFirstBatch(".A.Acme"), 0);
    EXPECT_EQ(ClientRemoveObject(context, ".y.B.A.Acme"), kErrNoAccess);
    // With this name context, the relative CN=y stands for y.B.A.Acme, the object with the remove
    // fault.
    ASSERT_EQ(ClientSetContextValue(context, kContextNameContext, "B.A.Acme"), 0);
    EXPECT_EQ(ClientRemoveObject(context, "CN=y"), kErrNoAccess);
    EXPECT_EQ(ClientRemoveObject(context, ".x.A.Acme"), 0);
    FreeContext();
}

TEST_F(ClientFaultsTest, NextObjectFaultFailsThatReadOnly) {
    StartWithFaults(R"({"nextObject": {"x.A.Acme": -302}})");
    TResultBuffer buffer = 0;
    ASSERT_EQ(ClientAllocResultBuffer(kResultBufferSize, &buffer), 0);
    TIterationHandle iteration = kNoIteration;
    ASSERT_EQ(ClientListSubordinates(context, ".A.Acme", &iteration, buffer), 0);
    // The earlier text shows that a failed read empties the name instead of leaving it untouched.
    char name[kObjectNameSize] = "before";
    uint32_t attributes = 0;
    TObjectInfo info{};
    EXPECT_EQ(ClientNextObject(context, buffer, name, &attributes, &info), kErrNoAccess);
    EXPECT_STREQ(name, "");
    // The failed read has used up x, so the next one gives B and does not try x again.
    EXPECT_EQ(ClientNextObject(context, buffer, name, &attributes, &info), 0);
    EXPECT_STREQ(name, "B");
    EXPECT_EQ(ClientFreeResultBuffer(buffer), 0);
    FreeContext();
}

TEST_F(ClientFaultsTest, EmptyBatchComesBackEmptyAndTheListingGoesOnAfterIt) {
    // The number picks the batch, counted from 1: here the second, batches[1], comes back empty.
    StartWithFaults(R"({"emptyBatch": {"Big.Acme": 2}})");
    auto batches = ListBatches(".Big.Acme");
    ASSERT_GT(batches.size(), 3u);
    EXPECT_FALSE(batches[0].empty());
    // An empty batch is not the end of a listing; that is told by the handle alone. A loop that
    // stopped here would lose the rest.
    EXPECT_TRUE(batches[1].empty());
    size_t total = 0;
    for (const auto& batch : batches) {
        total += batch.size();
    }
    EXPECT_EQ(total, 200u);
    // The empty batch uses up no objects: if the first batch held 50, numbers 0 to 49, the third
    // begins with number 50.
    EXPECT_EQ(batches[2].front().name, BigUserName(static_cast<int>(batches[0].size())));
    FreeContext();
}

}  // namespace
