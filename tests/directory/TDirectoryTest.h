#pragma once
// The fixture of the directory-layer tests: a recording desktop, a workstation of one tree
// ACME, and a check that every context and buffer was released again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "D_NW.h"
#include "TTestDesktop.h"
#include "TWorkstationFixture.h"

class TDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the client and makes `ctx` a typeless context on ACME at its default name context.
    void StartAcme(const std::string& ldif, const std::string& treeFaults = "{}");

    TTestDesktop desktop;
    TWorkstationFixture station;
    TContextHandle ctx = 0;
};

// Every name of a container, read through a fresh iterator.
std::vector<std::string> ListNames(TContextHandle ctx, const std::string& container);

// The entries of an undo file's text: each begins a line with its DN.
size_t EntriesIn(const std::string& undoText);
