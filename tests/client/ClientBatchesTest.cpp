// Listing a container batch by batch while objects are removed and other listings run.

#include <cstring>

#include "TClientTest.h"

namespace {

// Bytes an object takes in a result buffer: flags, two length bytes, name and class.
size_t PackedSize(const TListedObject& object) {
    return 4 + 1 + object.name.size() + 1 + std::strlen(object.info.baseClass);
}

class ClientBatchesTest : public TClientTest {};

TEST_F(ClientBatchesTest, MixedLengthNamesArriveAcrossBatchesInOrderEachOnce) {
    StartOn(BigContainerLdif(500));
    ClientRecordListRequests(true);
    auto batches = ListBatches(".Big.Acme");
    ClientRecordListRequests(false);

    ASSERT_GT(batches.size(), 3u);
    std::vector<std::string> names;
    for (const auto& batch : batches) {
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
        EXPECT_GT(packed + PackedSize(batches[b + 1].front()), kResultBufferSize);
    }
    EXPECT_EQ(ClientListRequests(), std::vector<std::string>(batches.size(), ".Big.Acme"));
    FreeContext();
}

}  // namespace
