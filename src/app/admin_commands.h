#pragma once

#include <QStringList>

namespace korvel {

// "korvel admin …": the logins' administration, for level 10 or a member of the owner role
// korvel_owner. Each command is one transaction; a password comes on standard input only.
//   admin add-login NAME --level N --org ID   the login, its role and its password
//   admin set-password NAME                   a new password
//   admin disable-login NAME                  the login can no longer sign in
//   admin unlock NAME                         lifts the lock of failed sign-ins
//   admin migrate-passwords                   clear-text passwords become secrets
bool isAdminCommand(const QStringList& arguments);
int runAdminCommand(const QStringList& arguments);

}  // namespace korvel
