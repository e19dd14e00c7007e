#pragma once
// Owners of what libldap hands out, released on every path.

#include <ldap.h>

struct TMessage {
    LDAPMessage* message = nullptr;
    ~TMessage() { ldap_msgfree(message); }
};

struct TControls {
    LDAPControl** controls = nullptr;
    ~TControls() { ldap_controls_free(controls); }
};
