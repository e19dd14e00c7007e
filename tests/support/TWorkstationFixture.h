#pragma once
// A workstation made for one test: a temporary folder with LDIF files and a
// workstation.json that TREEFELL_WORKSTATION points at, and XDG_STATE_HOME set to its
// "state" folder so that undo files go there. The client is shut down when the
// workstation is written and again when the fixture ends, so each test starts afresh.

#include <string>

// A tree A holding leaf x and container B that holds leaf y, under O=Acme.
extern const char* const kLdifAcmeAxBy;

class TWorkstationFixture {
public:
    TWorkstationFixture();
    ~TWorkstationFixture();
    TWorkstationFixture(const TWorkstationFixture&) = delete;
    TWorkstationFixture& operator=(const TWorkstationFixture&) = delete;

    void AddFile(const std::string& name, const std::string& text);
    std::string ReadFile(const std::string& name) const;
    void WriteWorkstation(const std::string& json);
    // One connection, primary, to tree `tree` whose content is `ldif`; `treeFaults` is the
    // JSON object of the tree's faults.
    void WriteSingleTree(const std::string& tree, const std::string& ldif,
                         const std::string& user = "Admin.Acme",
                         const std::string& defaultContext = "Acme",
                         const std::string& treeFaults = "{}");
    // The same for tree ACME, as the directory and window tests use it.
    void WriteAcme(const std::string& ldif = kLdifAcmeAxBy, const std::string& treeFaults = "{}",
                   const std::string& defaultContext = "Acme");
    std::string Folder() const { return folder; }
    std::string WorkstationPath() const { return folder + "/workstation.json"; }

private:
    std::string folder;
};

// An LDIF of o=Acme (with its Admin user) followed by the given entries' text.
std::string AcmeLdif(const std::string& entries);
std::string OuEntry(const std::string& dn, const std::string& ou);
std::string UserEntry(const std::string& dn, const std::string& cn);
// A user with a photo and a certificate (a real one, which a server checks): values of bytes
// that hold NUL, in base64.
std::string BinaryUserEntry(const std::string& dn, const std::string& cn);
std::string Base64(const std::string& bytes);
// An entry whose distinguished name and value come as base64, so that they may hold any
// byte: an organizational unit when `container`, else a user. `dnValue` is the value as the
// distinguished name writes it (RFC 4514 escapes).
std::string Base64Entry(const std::string& dnValue, const std::string& value,
                        const std::string& parent, bool container);
// The deepest tree the client takes: 63 containers o=a and a leaf l=x, a full name of 255
// bytes ("L=x.O=a. ... .O=a").
std::string DeepestLdif();
