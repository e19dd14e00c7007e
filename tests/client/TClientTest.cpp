/*
 * Drives the client API for the tests: StartOn prepares a workstation and a context, the listing
 * and reading helpers work through that context, and FreeContext gives it back. The context handle
 * is the state they share, so StartOn or an equivalent setup comes first. FreeContext must run
 * before TearDown, which expects no live contexts. The last two functions generate the data for a
 * large container.
 */
#include "TClientTest.h"

void TClientTest::StartOn(const std::string& ldif, uint32_t flags, const std::string& container) {
    workstation.WriteSingleTree("ACME_TREE", ldif);
    ASSERT_EQ(ClientStart(0, 0), 0);
    ASSERT_EQ(ClientCreateContext(&context), 0);
    ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &flags), 0);
    ASSERT_EQ(ClientSetContextValue(context, kContextNameContext, container.c_str()), 0);
}

void TClientTest::FreeContext() {
    // Zero stands for no context, so a second call does nothing.
    if (context != 0) {
        EXPECT_EQ(ClientFreeContext(context), 0);
        context = 0;
    }
}

std::vector<std::vector<TListedObject>> TClientTest::ListBatches(const std::string& container) {
    std::vector<std::vector<TListedObject>> batches;
    TResultBuffer buffer = 0;
    EXPECT_EQ(ClientAllocResultBuffer(kResultBufferSize, &buffer), 0);
    TIterationHandle iteration = kNoIteration;
    // kNoIteration both starts a listing and marks its end, so the test has to follow the first
    // call. A successful listing of nothing still yields one empty batch.
    do {
        TNWCode code = ClientListSubordinates(context, container.c_str(), &iteration, buffer);
        EXPECT_EQ(code, 0) << container;
        if (code != 0) {
            // Leaving on failure keeps the loop from depending on a handle the failed call may not
            // have advanced, and still reaches the buffer's release.
            break;
        }
        uint32_t count = 0;
        EXPECT_EQ(ClientCountObjects(context, buffer, &count), 0);
        std::vector<TListedObject>& batch = batches.emplace_back();
        for (uint32_t i = 0; i < count; ++i) {
            char name[kObjectNameSize];
            uint32_t attributes = 0;
            TListedObject object{};
            EXPECT_EQ(ClientNextObject(context, buffer, name, &attributes, &object.info), 0);
            object.name = name;
            batch.push_back(object);
        }
    } while (iteration != kNoIteration);
    EXPECT_EQ(ClientFreeResultBuffer(buffer), 0);
    return batches;
}

std::vector<std::string> TClientTest::ListNames(const std::string& container) {
    std::vector<std::string> names;
    for (const auto& batch : ListBatches(container)) {
        for (const auto& object : batch) {
            names.push_back(object.name);
        }
    }
    return names;
}

std::string TClientTest::ReadText(uint32_t key) {
    // If the read fails without writing, the caller gets this recognisable text instead of
    // uninitialised memory.
    char text[kContextTextSize] = "unread";
    EXPECT_EQ(ClientReadContextValue(context, key, text), 0);
    return text;
}

std::string BigUserName(int i) {
    // The padding runs from 0 to 199 characters: i = 5 gives 185, i = 6 gives 222 % 200 = 22. The
    // number before it keeps names distinct when lengths repeat.
    return "user" + std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 200), 'x');
}

std::string BigContainerLdif(int count) {
    std::string ldif =
        "dn: o=Acme\nobjectClass: organization\n\n"
        "dn: cn=Admin,o=Acme\nobjectClass: inetOrgPerson\n\n"
        "dn: ou=Big,o=Acme\nobjectClass: organizationalUnit\n\n";
    for (int i = 0; i < count; ++i) {
        ldif += "dn: cn=" + BigUserName(i) + ",ou=Big,o=Acme\nobjectClass: inetOrgPerson\n\n";
    }
    return ldif;
}
