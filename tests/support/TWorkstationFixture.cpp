/*
 * Builds directory content as LDIF text and puts it, with the JSON that names it, in a temporary
 * folder. The entry helpers end their text in a blank line, so their results can be chained,
 * passed to AcmeLdif and then written by WriteAcme or WriteSingleTree, which end in
 * WriteWorkstation. The environment variables belong to the whole process and the destructor
 * unsets them, so two fixtures must not live at once.
 */
#include "TWorkstationFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "internal/ClientState.h"

// Parents come before their children. The last entry ends in a single newline, so text appended to
// this needs a blank line first.
const char* const kLdifAcmeAxBy =
    "dn: o=Acme\nobjectClass: organization\no: Acme\n\n"
    "dn: cn=Admin,o=Acme\nobjectClass: inetOrgPerson\ncn: Admin\nsn: Admin\n\n"
    "dn: ou=A,o=Acme\nobjectClass: organizationalUnit\nou: A\n\n"
    "dn: cn=x,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: x\nsn: x\n\n"
    "dn: ou=B,ou=A,o=Acme\nobjectClass: organizationalUnit\nou: B\n\n"
    "dn: cn=y,ou=B,ou=A,o=Acme\nobjectClass: inetOrgPerson\ncn: y\nsn: y\n";

std::string AcmeLdif(const std::string& entries) {
    return "dn: o=Acme\nobjectClass: organization\no: Acme\n\n"
           "dn: cn=Admin,o=Acme\nobjectClass: inetOrgPerson\ncn: Admin\nsn: Admin\n\n" +
           entries;
}

std::string OuEntry(const std::string& dn, const std::string& ou) {
    return "dn: " + dn + "\nobjectClass: organizationalUnit\nou: " + ou + "\n\n";
}

std::string UserEntry(const std::string& dn, const std::string& cn) {
    return "dn: " + dn + "\nobjectClass: inetOrgPerson\ncn: " + cn + "\nsn: " + cn + "\n\n";
}

std::string BinaryUserEntry(const std::string& dn, const std::string& cn) {
    return "dn: " + dn + "\nobjectClass: inetOrgPerson\ncn: " + cn + "\nsn: " + cn +
           "\njpegPhoto:: /9j/4AAQSkZJRgABAQAAAQABAAD/2Q==\n"
           "userCertificate;binary:: "
           "MIIBcTCCARegAwIBAgIURTfIMAD8Qmf2hztJDdvWaILa3PcwCgYIKoZIzj0EAwIwDTELMAkGA1UEAwwCcHcw"
           "IBcNMjYxMjE3MDk1MzUzWhgPMjEyNjExMjMwOTUzNTNaMA0xCzAJBgNVBAMMAnB3MFkwEwYHKoZIzj0CAQYI"
           "KoZIzj0DAQcDQgAEAtSD2YarvMuDHbTEIFN3ugCQrP7N+R/XbLVuaf3lLd/TD25iw5MQ1Sk6z5zYkviKWW1B"
           "rCjYWectcFkbE/rSzqNTMFEwHQYDVR0OBBYEFO04bOlUIgG3Pqt3hRj8eHIBirGIMB8GA1UdIwQYMBaAFO04"
           "bOlUIgG3Pqt3hRj8eHIBirGIMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIgG67TOSmn2Kb4"
           "GNvW39Vo4sC6GnFrZbzKx/UlXhxv7VwCIQC7um0mTSVZm5BESbSNtOXnlrUm1dFGGyX1ILPzczac1g==\n\n";
}

std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        // Three bytes make a 24-bit group, the first byte highest; bytes past the end stay zero.
        // The casts keep a byte of 0x80 or more from being sign-extended over its neighbours.
        unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
        size_t count = std::min<size_t>(3, bytes.size() - at);
        for (size_t i = 1; i < count; ++i) {
            group |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + i]))
                     << (16 - 8 * i);
        }
        // A group of count bytes gives count + 1 digits and then padding: "M" becomes "TQ==", "Ma"
        // becomes "TWE=" and "Man" becomes "TWFu".
        for (size_t i = 0; i < 4; ++i) {
            text += i <= count ? digits[(group >> (18 - 6 * i)) & 63] : '=';
        }
    }
    return text;
}

// The name and the value are encoded separately because they may be spelled differently: value
// "a,b" goes with dnValue "a\,b". A double colon marks base64 in LDIF.
std::string Base64Entry(const std::string& dnValue, const std::string& value,
                        const std::string& parent, bool container) {
    std::string attribute = container ? "ou" : "cn";
    std::string entry = "dn:: " + Base64(attribute + "=" + dnValue + "," + parent) + "\n" +
                        "objectClass: " + (container ? "organizationalUnit" : "inetOrgPerson") +
                        "\n" + attribute + ":: " + Base64(value) + "\n";
    // inetOrgPerson requires an sn; an organizational unit does not.
    return entry + (container ? "\n" : "sn: x\n\n");
}

TWorkstationFixture::TWorkstationFixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "treefell-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer, and the folder's name is
    // known only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    folder = pattern;
    // Undo files of the test's deletions stay in its folder.
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
}

TWorkstationFixture::~TWorkstationFixture() {
    // The client goes first, while its folder and variables still exist.
    ClientShutdown();
    unsetenv("TREEFELL_WORKSTATION");
    unsetenv("XDG_STATE_HOME");
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void TWorkstationFixture::AddFile(const std::string& name, const std::string& text) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string TWorkstationFixture::ReadFile(const std::string& name) const {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TWorkstationFixture::WriteWorkstation(const std::string& json) {
    AddFile("workstation.json", json);
    setenv("TREEFELL_WORKSTATION", WorkstationPath().c_str(), 1);
    ClientShutdown();
}

// The arguments are pasted into the JSON unescaped, so a quote or backslash in them must already
// be escaped. The tree's name is written twice, in the connection and as the key under trees, and
// the two must match.
void TWorkstationFixture::WriteSingleTree(const std::string& tree, const std::string& ldif,
                                          const std::string& user,
                                          const std::string& defaultContext,
                                          const std::string& treeFaults) {
    AddFile("tree.ldif", ldif);
    WriteWorkstation(R"({"connections": [{"tree": ")" + tree + R"(", "user": ")" + user +
                     R"(", "primary": true}], "trees": {")" + tree +
                     R"(": {"ldif": "tree.ldif", "defaultContext": ")" + defaultContext +
                     R"(", "faults": )" + treeFaults + "}}}");
}

void TWorkstationFixture::WriteAcme(const std::string& ldif, const std::string& treeFaults,
                                    const std::string& defaultContext) {
    WriteSingleTree("ACME", ldif, "Admin.Acme", defaultContext, treeFaults);
}

std::string DeepestLdif() {
    std::string ldif;
    std::string dn = "o=a";
    for (int level = 1; level <= 63; ++level) {
        ldif += "dn: " + dn + "\nobjectClass: organization\n\n";
        dn = "o=a," + dn;
    }
    // The loop leaves dn with 64 parts, one more than it wrote; dropping the first four
    // characters, "o=a,", puts the leaf under the 63rd container.
    return ldif + "dn: l=x," + dn.substr(4) + "\nobjectClass: person\n";
}
