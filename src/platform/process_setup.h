#pragma once

namespace korvel {

// Settings of the running process made before anything else starts.
// On Linux, an unset TZ makes glibc look at /etc/localtime again for every
// time stamp converted; naming the system zone once lets it read it once
// (Qt takes ":/etc/localtime" as the system zone too).
// The character type of the C library is made UTF-8 (see
// useUtf8CharacterType).
void prepareProcess();

// The ODBC driver converts every text between UTF-16 and the multibyte
// encoding of the character type the environment names (LC_ALL, LC_CTYPE,
// LANG), reading the environment itself. Under a locale that is not
// installed, or one that is not UTF-8 (C, POSIX), any text outside ASCII
// then fails with "invalid string conversion occured", so no Cyrillic name
// can be signed in with or imported. When the environment names no usable
// UTF-8 character type, this names one: the same language in UTF-8 when the
// system has it, else C.UTF-8. The other categories (messages, dates,
// collation) are left as they were. Returns false when it had to change the
// environment. Does nothing where the driver works in UTF-16 (Windows).
bool useUtf8CharacterType();

}  // namespace korvel
