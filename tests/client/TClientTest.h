#pragma once
// A test on a temporary workstation with the client started: every test must leave no
// context or result buffer alive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NETWIN32.h"
#include "TWorkstationFixture.h"
#include "calwin32.h"
#include "clxwin32.h"
#include "internal/ClientState.h"

struct TListedObject {
    std::string name;
    TObjectInfo info;
};

class TClientTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(ClientLiveContexts(), 0);
        EXPECT_EQ(ClientLiveBuffers(), 0);
    }

    // Writes a single-tree workstation, starts the client and makes a context (flags as
    // given) on `container`.
    void StartOn(const std::string& ldif, uint32_t flags = kFlagTypeless,
                 const std::string& container = "[Root]");
    void FreeContext();

    // Every batch of one listing: the objects of each batch in order.
    std::vector<std::vector<TListedObject>> ListBatches(const std::string& container);
    std::vector<std::string> ListNames(const std::string& container);
    std::string ReadText(uint32_t key);

    TWorkstationFixture workstation;
    TContextHandle context = 0;
};

// An organisation O=Acme with `count` users in OU=Big, names of mixed lengths.
std::string BigContainerLdif(int count);
std::string BigUserName(int i);
