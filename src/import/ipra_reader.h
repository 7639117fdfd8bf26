#pragma once

#include "import/read_limits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace korvel {

// Called once for every text of an IPRA document, in document order, with the text's path
// key (the qualified names of the enclosing elements below tIPRA, concatenated as written,
// prefix included, cut to 50 characters) and the text cut to 254 characters.
using IpraValueHandler = std::function<void(const QString& key, const QString& value)>;

inline constexpr qsizetype kIpraKeyLimit = 50;
inline constexpr qsizetype kIpraValueLimit = 254;
inline constexpr QStringView kIpraRootName = u"tIPRA";
inline constexpr QStringView kSenderNameKey = u"MedSectionSenderMedOrgName";

struct IpraReadResult {
    enum class Status {
        Read,         // the handler has seen every text of the document
        ParseFailed,  // not readable or not well-formed XML; the handler was not called
        Refused,      // not an IPRA the rules can read, or past a limit of the reader
    };

    IpraReadResult(Status status = Status::Read, QString reason = {})
        : status(status), reason(std::move(reason)) {}

    Status status = Status::Read;
    QString reason;  // empty when read; the caller shows it (the parser's text with its place)
    // What the file held, as far as it was looked at: its size (-1 when unknown) and, once
    // read whole, the SHA-256 of its bytes in hexadecimal (empty otherwise).
    qint64 size = -1;
    QByteArray sha256;

    bool isRead() const noexcept { return status == Status::Read; }
};

// Reads one IPRA file and hands its texts to `handler`.
//
// The texts are the character data of the elements: CDATA sections included, and one
// text across entity references, comments and processing instructions (attributes are not
// values); a document declaring an external entity (never fetched, so never expanded)
// is refused; a text of white
// space only is not a text, between elements or inside a leaf
// (an element holding only blanks reads as empty). Element names are compared as written,
// whatever namespaces they are in. The encoding the XML declaration names is honoured
// (windows-1251 included). The whole document is parsed before the handler is called, so a
// file that turns out malformed gives no values at all.
//
// A document whose root is not tIPRA is refused (only then can a text lie outside tIPRA). A handler
// may refuse the file by throwing IpraFileRefused; any other exception (a ConversionError) passes
// to the caller.
//
// A file past one of `limits` is refused, as is one that is not a regular file (a pipe, a
// device) or that the memory does not hold.
IpraReadResult ReadIpraFile(const QString& path, const IpraValueHandler& handler,
                            const IpraReadLimits& limits = {});
IpraReadResult ReadIpraData(const QByteArray& document, const IpraValueHandler& handler,
                            const IpraReadLimits& limits = {});

// The file read as ReadIpraFile reads it, and only hashed: Read with its size and SHA-256,
// or why the reader would refuse it (it is not parsed, so a file read here may still turn
// out not to be an IPRA).
IpraReadResult ReadIpraFileFacts(const QString& path, const IpraReadLimits& limits = {});

// The harvest's walk: appends the values of kSenderNameKey to `names`, building no other
// value on the way.
IpraReadResult ReadIpraSenderNames(const QString& path, QStringList& names,
                                   const IpraReadLimits& limits = {});

}  // namespace korvel
