// A large directory: loading, listing from a position deep in a big container, and
// removing many objects. TREEFELL_SCALE_OBJECTS sets the size (100,000 unless given); the
// times are printed for the record.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "TClientTest.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

class ScaleTest : public TClientTest {};

TEST_F(ScaleTest, LargeDirectoryLoadsListsAndRemovesInStepsOfItsOwnSize) {
    const char* given = std::getenv("TREEFELL_SCALE_OBJECTS");
    const int total = given != nullptr ? std::atoi(given) : 100000;
    const int big = total / 2;  // half in one container, the rest in containers of 100
    std::string ldif =
        "dn: o=Acme\nobjectClass: organization\n\n"
        "dn: ou=Big,o=Acme\nobjectClass: organizationalUnit\n\n";
    ldif.reserve(static_cast<size_t>(total) * 70);
    for (int i = 0; i < big; ++i) {
        ldif += "dn: cn=u" + std::to_string(i) + ",ou=Big,o=Acme\nobjectClass: inetOrgPerson\n\n";
    }
    for (int i = big; i < total; ++i) {
        if (i % 100 == big % 100) {
            ldif += "dn: ou=S" + std::to_string(i / 100) +
                    ",o=Acme\nobjectClass: organizationalUnit\n\n";
        }
        ldif += "dn: cn=u" + std::to_string(i) + ",ou=S" + std::to_string(i / 100) +
                ",o=Acme\nobjectClass: inetOrgPerson\n\n";
    }
    workstation.WriteSingleTree("BIG_TREE", ldif);

    auto start = TClock::now();
    ASSERT_EQ(ClientStart(0, 0), 0);
    double load = SecondsSince(start);
    ASSERT_EQ(ClientCreateContext(&context), 0);
    uint32_t flags = kFlagTypeless;
    ASSERT_EQ(ClientSetContextValue(context, kContextFlags, &flags), 0);

    // Remove the first half of the big container, then list what is left of it.
    start = TClock::now();
    for (int i = 0; i < big / 2; ++i) {
        ASSERT_EQ(ClientRemoveObject(context, (".u" + std::to_string(i) + ".Big.Acme").c_str()), 0);
    }
    double removal = SecondsSince(start);
    start = TClock::now();
    auto names = ListNames(".Big.Acme");
    double listing = SecondsSince(start);
    ASSERT_EQ(names.size(), static_cast<size_t>(big - big / 2));
    EXPECT_EQ(names.front(), "u" + std::to_string(big / 2));
    EXPECT_EQ(names.back(), "u" + std::to_string(big - 1));
    std::printf("%d objects: load %.2f s, %d removals %.2f s, listing %zu objects %.2f s\n", total,
                load, big / 2, removal, names.size(), listing);
    FreeContext();
}

}  // namespace
