// Listing a container batch by batch while objects are removed and other listings run.

#include <cstring>

#include "TClientTest.h"

namespace {

// Bytes an object takes in a result buffer: flags, two length bytes, name and class.
size_t PackedSize(const TListedObject& object) {
    // The two added ones are the length bytes. A five-letter name with class inetOrgPerson takes 4
    // + 1 + 5 + 1 + 13 = 24 bytes.
    return 4 + 1 + object.name.size() + 1 + std::strlen(object.info.baseClass);
}

class ClientBatchesTest : public TClientTest {};

// Recomputes the packed size of each batch from its objects, to check both that it fits the buffer
// and that no further object would have fitted.
TEST_F(ClientBatchesTest, MixedLengthNamesArriveAcrossBatchesInOrderEachOnce) {
    StartOn(BigContainerLdif(500));
    // Recording is on just for this one listing, so the recorded requests can be compared with the
    // batches one for one.
    ClientRecordListRequests(true);
    auto batches = ListBatches(".Big.Acme");
    ClientRecordListRequests(false);

    // With fewer batches the checks at the batch borders below would have little to work on.
    ASSERT_GT(batches.size(), 3u);
    std::vector<std::string> names;
    for (const auto& batch : batches) {
        // The count starts at 4 for the bytes a batch takes before its first object.
        size_t packed = 4;
        for (const auto& object : batch) {
            packed += PackedSize(object);
            names.push_back(object.name);
            EXPECT_EQ(object.info.flags, 0u);
            EXPECT_STREQ(object.info.baseClass, "inetOrgPerson");
        }
        EXPECT_LE(packed, kResultBufferSize);
    }
    ASSERT_EQ(names.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(names[i], BigUserName(i));
    }
    // The batches are full: no batch but the last leaves room for the next object.
    for (size_t b = 0; b + 1 < batches.size(); ++b) {
        size_t packed = 4;
        for (const auto& object : batches[b]) {
            packed += PackedSize(object);
        }
        // The size of the next batch's first object decides: if it had still fitted, the batch was
        // closed too early. front() needs that next batch to hold at least one object.
        EXPECT_GT(packed + PackedSize(batches[b + 1].front()), kResultBufferSize);
    }
    // One request per batch, each with the container name as the caller wrote it.
    EXPECT_EQ(ClientListRequests(), std::vector<std::string>(batches.size(), ".Big.Acme"));
    FreeContext();
}

// Removes each object as soon as it is read. If the listing kept its place as an index among the
// remaining siblings, removing a first batch of 40 would make the next one skip 40 objects.
TEST_F(ClientBatchesTest, ListingGoesOnAfterItsReturnedObjectsAreRemoved) {
    // The name context is the listed container itself, so a name read from the buffer can go
    // straight to ClientRemoveObject as a relative name.
    StartOn(BigContainerLdif(300), kFlagTypeless, "Big.Acme");
    TResultBuffer buffer = 0;
    ASSERT_EQ(ClientAllocResultBuffer(kResultBufferSize, &buffer), 0);
    std::vector<std::string> seen;
    TIterationHandle iteration = kNoIteration;
    do {
        ASSERT_EQ(ClientListSubordinates(context, ".Big.Acme", &iteration, buffer), 0);
        uint32_t count = 0;
        // The count is taken before the removals and bounds the loop; the objects already in the
        // buffer must stay readable while their entries disappear from the tree.
        ASSERT_EQ(ClientCountObjects(context, buffer, &count), 0);
        for (uint32_t i = 0; i < count; ++i) {
            char name[kObjectNameSize];
            uint32_t attributes = 0;
            TObjectInfo info{};
            ASSERT_EQ(ClientNextObject(context, buffer, name, &attributes, &info), 0);
            seen.push_back(name);
            ASSERT_EQ(ClientRemoveObject(context, name), 0) << name;
        }
        char name[kObjectNameSize];
        uint32_t attributes = 0;
        TObjectInfo info{};
        // Reading past the counted objects gives its own error code, so a caller could also loop
        // until that code instead of counting.
        EXPECT_EQ(ClientNextObject(context, buffer, name, &attributes, &info), kErrNoMoreObjects);
    } while (iteration != kNoIteration);
    EXPECT_EQ(ClientFreeResultBuffer(buffer), 0);

    // Together with the order check below, this shows that no object was skipped or returned
    // twice.
    ASSERT_EQ(seen.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(seen[i], BigUserName(i));
    }
    EXPECT_TRUE(ListNames(".Big.Acme").empty());
    FreeContext();
}

// Runs a whole inner listing for each container found by the outer one, using the same context but
// another buffer and handle, so a position shared by the context would show up as lost or repeated
// containers.
TEST_F(ClientBatchesTest, NestedListingsKeepTheirOwnPositions) {
    std::string ldif = BigContainerLdif(250);
    for (int i = 0; i < 250; ++i) {
        ldif += "dn: ou=Sub" + std::to_string(i) + ",o=Acme\nobjectClass: organizationalUnit\n\n";
    }
    // Gives Sub7 a single child, so one inner listing has a result unlike those of its empty
    // siblings.
    ldif += "dn: cn=inner,ou=Sub7,o=Acme\nobjectClass: inetOrgPerson\n\n";
    StartOn(ldif);
    TResultBuffer outer = 0;
    ASSERT_EQ(ClientAllocResultBuffer(kResultBufferSize, &outer), 0);
    TIterationHandle iteration = kNoIteration;
    std::vector<std::string> containers;
    do {
        ASSERT_EQ(ClientListSubordinates(context, ".Acme", &iteration, outer), 0);
        uint32_t count = 0;
        ASSERT_EQ(ClientCountObjects(context, outer, &count), 0);
        for (uint32_t i = 0; i < count; ++i) {
            char name[kObjectNameSize];
            uint32_t attributes = 0;
            TObjectInfo info{};
            ASSERT_EQ(ClientNextObject(context, outer, name, &attributes, &info), 0);
            // An organizational unit counts as a container even when it holds nothing, as nearly
            // all the Sub units here do.
            if ((info.flags & kObjectIsContainer) != 0) {
                // The reference stays valid during this pass, because the vector grows again only
                // at the next container.
                const std::string& child = containers.emplace_back(name);
                // A whole listing of another container between two reads of this one.
                auto inner = ListNames(std::string(".").append(child).append(".Acme"));
                EXPECT_EQ(inner.size(), child == "Big" ? 250u : child == "Sub7" ? 1u : 0u);
            }
        }
    } while (iteration != kNoIteration);
    EXPECT_EQ(ClientFreeResultBuffer(outer), 0);
    // Big and the 250 Sub units make 251.
    ASSERT_EQ(containers.size(), 251u);
    EXPECT_EQ(containers.front(), "Big");
    // Objects come in the order of the file. Sorted as text, Sub99 would be last instead of
    // Sub249.
    EXPECT_EQ(containers.back(), "Sub249");
    FreeContext();
}

TEST_F(ClientBatchesTest, AnAbandonedListingLeavesNothingBehind) {
    StartOn(BigContainerLdif(100));
    TResultBuffer buffer = 0;
    ASSERT_EQ(ClientAllocResultBuffer(kResultBufferSize, &buffer), 0);
    TIterationHandle iteration = kNoIteration;
    ASSERT_EQ(ClientListSubordinates(context, ".Big.Acme", &iteration, buffer), 0);
    // The 100 objects do not fit into one buffer, so the handle must point to a rest still to be
    // listed.
    EXPECT_NE(iteration, kNoIteration);
    // The handle is a position: the same listing may be taken up with another buffer.
    TResultBuffer other = 0;
    ASSERT_EQ(ClientAllocResultBuffer(kResultBufferSize, &other), 0);
    // The call updates the handle it is given, so a copy is passed and the first one keeps its
    // value.
    TIterationHandle again = iteration;
    ASSERT_EQ(ClientListSubordinates(context, ".Big.Acme", &again, other), 0);
    char name[kObjectNameSize];
    uint32_t attributes = 0;
    TObjectInfo info{};
    ASSERT_EQ(ClientNextObject(context, other, name, &attributes, &info), 0);
    uint32_t firstCount = 0;
    ASSERT_EQ(ClientCountObjects(context, buffer, &firstCount), 0);
    // Names count from 0: if the first batch held 40 objects, numbers 0 to 39, the second must
    // begin with number 40.
    EXPECT_EQ(name, BigUserName(static_cast<int>(firstCount)));
    EXPECT_EQ(ClientFreeResultBuffer(buffer), 0);
    EXPECT_EQ(ClientFreeResultBuffer(other), 0);
    FreeContext();
}

TEST_F(ClientBatchesTest, LongestNamesStillFitAndLeafOrEmptyContainersListNothing) {
    // A full name is at most 255 bytes, so the longest relative name is a top-level one.
    std::string longest(255 - 3, 'n');
    // The added newline keeps the new record apart from the last one of the tree; LDIF records are
    // separated by blank lines.
    std::string ldif = std::string(kLdifAcmeAxBy) + "\ndn: cn=" + longest +
                       "\nobjectClass: inetOrgPerson\n\n"
                       "dn: ou=Empty,o=Acme\nobjectClass: organizationalUnit\n";
    StartOn(ldif, 0);
    // Flags of 0 give typed names with the type in capitals, though the file writes cn=. The name
    // is 252 letters, and CN= brings it to 255.
    EXPECT_EQ(ListNames("[Root]"), (std::vector<std::string>{"O=Acme", "CN=" + longest}));
    EXPECT_EQ(ListNames(".OU=A.O=Acme"), (std::vector<std::string>{"CN=x", "OU=B"}));
    EXPECT_TRUE(ListNames(".OU=Empty.O=Acme").empty());
    // Listing a leaf succeeds with no objects; it is not an error.
    EXPECT_TRUE(ListNames(".CN=x.OU=A.O=Acme").empty());
    FreeContext();
}

TEST_F(ClientBatchesTest, BadHandlesAndPositionsAreRefused) {
    StartOn(kLdifAcmeAxBy);
    TResultBuffer buffer = 0;
    ASSERT_EQ(ClientAllocResultBuffer(kResultBufferSize, &buffer), 0);
    TIterationHandle iteration = kNoIteration;
    // Each call below spoils one argument and keeps the others valid, so the code returned belongs
    // to that argument.
    EXPECT_EQ(ClientListSubordinates(context + 1000, ".Acme", &iteration, buffer), kErrBadContext);
    EXPECT_EQ(ClientListSubordinates(context, ".Acme", &iteration, buffer + 1000), kErrBadBuffer);
    iteration = -5;
    EXPECT_EQ(ClientListSubordinates(context, ".Acme", &iteration, buffer), kErrBadIteration);
    // The bad position has to go first, or it could be refused in place of the names tested next.
    iteration = kNoIteration;
    // A well-formed name that finds nothing and a malformed name, with an empty part between two
    // dots, have different codes.
    EXPECT_EQ(ClientListSubordinates(context, ".Nowhere", &iteration, buffer), kErrNoSuchEntry);
    EXPECT_EQ(ClientListSubordinates(context, ".a..b", &iteration, buffer), kErrBadName);
    TResultBuffer tooSmall = 0;
    EXPECT_EQ(ClientAllocResultBuffer(16, &tooSmall), kErrBadBufferSize);
    EXPECT_EQ(ClientFreeResultBuffer(buffer), 0);
    // The first call ended the handle, so the second is refused like an unknown one.
    EXPECT_EQ(ClientFreeResultBuffer(buffer), kErrBadBuffer);
    FreeContext();
}

}  // namespace
