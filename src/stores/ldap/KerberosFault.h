#pragma once
// Why a Kerberos (SASL GSSAPI) bind failed, as the user's credential cache and the KDC tell
// it: SASL's own account of a failure is a chain of library messages, not a reason an
// administrator can act on. Reads the cache that KRB5CCNAME names (the default otherwise) and
// the system's Kerberos settings; never asks for or reads a password.

#include <string>

// One line for the fault that keeps a ticket for the service ldap/HOST from being had: no
// credentials, an expired ticket, a ticket of a realm that does not reach the service, a
// service the KDC does not know, a KDC that does not answer. Empty when Kerberos gives that
// ticket, so that the fault lies with the server or the SASL layer.
std::string KerberosFault(const std::string& host);
