#pragma once
// Databases on the Firebird server on loopback, for tests of several cash
// desks: a fresh schema database owned by the test login, reached as
// host/port:path. Available when the environment names the server
// (PLEXA_FB_SERVER, PLEXA_FB_PORT, PLEXA_FB_USER, PLEXA_FB_PASSWORD).
#include <optional>
#include <string>

namespace plexa::test {

struct TServerLogin {
    std::string host;
    int port = 3050;
    std::string user;
    std::string password;
};

// The server of the environment; nullopt when none is configured.
std::optional<TServerLogin> ServerFromEnvironment();

// Creates a schema database (with the sample installation when asked) that
// the server can open and the test login owns; returns its path on the
// server's machine (this one).
std::string CreateServerSchemaDatabase(const TServerLogin& server, const std::string& name, bool withSample);

}  // namespace plexa::test
