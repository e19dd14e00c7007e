// treefell-cli delete killed with SIGKILL at random points on a private slapd: restoring
// every undo file of the deletion, newest first, gives back the tree as it was.

#include <gtest/gtest.h>

#include "CliKillLoop.h"
#include "LdapTestSupport.h"

TEST(LdapCliKill, RestoringEveryUndoFileNewestFirstGivesBackTheTreeAfterKillsAtRandomPoints) {
    TSlapdServer server("o=Lab",
                        LabLdif(OuEntry("ou=K,o=Lab", "K") + OuEntry("ou=K1,ou=K,o=Lab", "K1") +
                                Users("ou=K1,ou=K,o=Lab", 10) + Users("ou=K,o=Lab", 10)));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), server.RootDn(), "secret");
    ExpectKillsLoseNothing(workstation, ".K.Lab", 22, 20);
}
