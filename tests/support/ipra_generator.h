#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace korvel {

// The values of one generated IPRA document, as the document writes them (texts whole, not
// cut to any capacity). Tests compare a parsed record with these; benchmarks only need the
// files.
struct GeneratedDoc {
    QString title;
    QString series;
    QString number;
    QString issuer;
    QDate issueDate;
};

struct GeneratedAddress {
    int typeId = 0;
    QString typeName;
    QString fullText;
    QString zipCode;
    QString region;
    QString district;
    QString place;
    QString street;
    QString house;
    QString corpus;
    QString appartment;
};

struct GeneratedGroup {
    int typeId = 0;  // 34..37
    QString typeName;
    bool need = false;
    QDate periodFrom;  // none (an empty element) for a group without term
    QDate periodTo;    // 0001-01-01 for a term without end
    QString executor;
};

struct GeneratedRepresentative {
    QString personId;  // Representative/Id, not a value the record takes
    QString lastName;
    QString firstName;
    QString secondName;
    QString snils;  // written, but not a value the record takes
    GeneratedDoc identityDoc;
    GeneratedDoc authorityDoc;
};

struct GeneratedIpra {
    QString id;        // lower-case GUID, distinct for every index of one seed
    QString personId;  // Person/Id, not a value the record takes
    QString number;
    QString protocolNum;
    QDate protocolDate;
    QDate developDate;
    QDate issueDate;
    QDate endDate;
    QString lastName;
    QString firstName;
    QString secondName;
    QString snils;  // NNN-NNN-NNN NN
    QDate birthDate;
    bool male = false;
    std::optional<GeneratedAddress> livingAddress;
    std::optional<GeneratedAddress> regAddress;
    QStringList phones;  // 0..2
    GeneratedDoc identityDoc;
    std::optional<GeneratedRepresentative> representative;
    std::vector<GeneratedGroup> groups;  // 1..4, ascending type codes
    QString senderName;
    bool quotesAsEntities = false;  // write " in texts as &quot; rather than raw
};

struct IpraGeneratorOptions {
    quint32 seed = 1;
    int senderCount = 10;  // senders are drawn from the first senderCount sender names
    // The day the documents are written around: about a quarter end within two and a half
    // months of it, a sixth have ended before it (some of those long ago), a sixth have no
    // end, the rest end later; a fifth of the groups have no term. Nothing is dated after
    // it, and every document follows its holder's birth. A fixed day unless told, so that
    // a seed always gives the same documents; the sample tool passes the real today.
    QDate today = QDate(2024, 6, 3);
};

// The k-th of the sender names (k from 0), as written in the documents.
QString GeneratedSenderName(int k);

// The document values for `index`: the same (seed, index) always gives the same values.
GeneratedIpra GenerateIpra(int index, const IpraGeneratorOptions& options = {});

// The document text (UTF-8, two-space indentation, about 10 KB), including the elements
// that carry no record value.
QByteArray IpraDocument(const GeneratedIpra& ipra);

// Writes the documents of indices 0..count-1 into `folder` (created when missing) as
// ipra_00000.xml, ...; returns their paths in index order, or an empty list on failure.
QStringList WriteIpraFolder(const QString& folder, int count,
                            const IpraGeneratorOptions& options = {});

}  // namespace korvel
