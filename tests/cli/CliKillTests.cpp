// treefell-cli delete killed with SIGKILL at random points on the built-in tree: restoring
// every undo file of the deletion, newest first, gives back the tree as it was.

#include <gtest/gtest.h>

#include "CliKillLoop.h"

namespace {

// K holding two containers of users and users of its own, with values in base64.
std::string KillTree() {
    std::string entries = OuEntry("ou=K,o=Acme", "K");
    for (const std::string ou : {"K1", "K2"}) {
        std::string dn = "ou=" + ou + ",ou=K,o=Acme";
        entries += OuEntry(dn, ou);
        for (int i = 0; i < 10; ++i) {
            std::string cn = ou + "u" + std::to_string(i);
            entries += "dn: cn=" + cn + "," + dn + "\nobjectClass: inetOrgPerson\ncn: " + cn +
                       "\nsn: " + cn + "\ndescription:: w6l0w6k=\nmail: " + cn +
                       "@acme.example\n\n";
        }
    }
    for (int i = 0; i < 5; ++i) {
        std::string cn = "top" + std::to_string(i);
        entries += UserEntry("cn=" + cn + ",ou=K,o=Acme", cn);
    }
    return AcmeLdif(entries);
}

}  // namespace

TEST(CliKill, RestoringEveryUndoFileNewestFirstGivesBackTheTreeAfterKillsAtRandomPoints) {
    TWorkstationFixture workstation;
    workstation.WriteSingleTree("ACME_TREE", KillTree());
    ExpectKillsLoseNothing(workstation, ".K.Acme", 28, 20);
}
