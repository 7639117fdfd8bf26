#pragma once

#include <QString>

namespace korvel {

class Connection;

// «О программе»: what a user tells the support desk. The version, the server and its
// database, the signed-in login and organisation and how the sign-in works.
struct AboutFacts {
    QString version;
    QString server;  // host and port as the server reports them
    QString database;
    QString login;  // the program's login; empty when not known
    QString organisation;
    int level = 0;
    bool databaseSignIn = false;  // each login is a server role; else one shared role
};

QString AboutText(const AboutFacts& facts);

// The server's part of the facts, asked of the server itself.
void ReadServerFacts(Connection& connection, AboutFacts& facts);

}  // namespace korvel
