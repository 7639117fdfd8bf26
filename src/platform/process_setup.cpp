#include "platform/process_setup.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <langinfo.h>
#include <clocale>
#endif

namespace korvel {

#if defined(Q_OS_UNIX)

namespace {

bool isUtf8(const char* codeset) {
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0);
}

// Whether the C library takes `name` ("" for what the environment names) as
// a character type, and that one is UTF-8. The process's own setting is put
// back as it was.
bool isUtf8CharacterType(const char* name) {
    const QByteArray before = std::setlocale(LC_CTYPE, nullptr);
    const bool usable = std::setlocale(LC_CTYPE, name) && isUtf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, before.constData());
    return usable;
}

// The locale name the environment gives the character type, by the C
// library's order of precedence; empty means C.
QByteArray environmentCharacterType() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// ru_RU.KOI8-R@x -> ru_RU; nothing for C and POSIX.
QByteArray languageOf(QByteArray name) {
    if (const qsizetype at = name.indexOf('@'); at >= 0)
        name.truncate(at);
    if (const qsizetype dot = name.indexOf('.'); dot >= 0)
        name.truncate(dot);
    if (name == "C" || name == "POSIX")
        return {};
    return name;
}

// Names `characterType` for LC_CTYPE alone. LC_ALL would override it, so
// its value moves to each of the other categories first.
void setCharacterType(const QByteArray& characterType) {
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char* category :
             {"LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES", "LC_PAPER",
              "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
            qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_CTYPE", characterType);
}

}  // namespace

bool useUtf8CharacterType() {
    if (isUtf8CharacterType(""))
        return true;
    QList<QByteArray> candidates;
    if (const QByteArray language = languageOf(environmentCharacterType()); !language.isEmpty())
        candidates << language + ".UTF-8";
    candidates << "C.UTF-8"
               << "C.utf8";
    for (const QByteArray& candidate : candidates) {
        if (isUtf8CharacterType(candidate.constData())) {
            setCharacterType(candidate);
            break;
        }
    }
    return false;
}

#else

bool useUtf8CharacterType() {
    return true;
}

#endif

void prepareProcess() {
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
#endif
    useUtf8CharacterType();
}

}  // namespace korvel
