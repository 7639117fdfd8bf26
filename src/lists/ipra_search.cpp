#include "lists/ipra_search.h"

#include <QRegularExpression>

namespace korvel {

namespace {

// Where a prefix ends in the byte order of text_pattern_ops: every text that
// starts with the prefix sorts before prefix || chr(1114111), the last
// character there is. A range keeps the prefix search on the index whatever
// plan the server keeps for the statement.
QString prefixRange(const QString& key, const QString& param) {
    return key + u" ~>=~ "_qs + param + u" and "_qs + key + u" ~<~ ("_qs + param +
           u" || chr(1114111))"_qs;
}

bool hasLetter(const QString& t) {
    for (const QChar c : t)
        if (c.isLetter())
            return true;
    return false;
}

bool hasDigit(const QString& t) {
    for (const QChar c : t)
        if (c.isDigit())
            return true;
    return false;
}

}  // namespace

SqlCondition ipraSearchCondition(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    QStringList branches;
    SqlCondition c;

    // A SNILS is typed with or without its dashes and blank.
    static const QRegularExpression snilsLike(u"^[0-9\\s.-]+$"_qs);
    if (snilsLike.match(text).hasMatch()) {
        QString digits;
        for (const QChar ch : text)
            if (ch.isDigit() && ch.unicode() < 128)
                digits += ch;
        if (!digits.isEmpty()) {
            branches << prefixRange(u"s.snils_key"_qs, u":srch_digits"_qs);
            c.params.append({u"srch_digits"_qs, digits});
        }
    }

    if (hasLetter(text)) {
        static const QRegularExpression blanks(u"\\s+"_qs);
        QStringList words = text.split(blanks, Qt::SkipEmptyParts);
        // Words past the third belong to a long patronymic.
        while (words.size() > 3)
            words[2] += u' ' + words.takeAt(3);
        QStringList name{prefixRange(u"s.lname_key"_qs, u"k_name_key(:srch_w1)"_qs)};
        c.params.append({u"srch_w1"_qs, words[0]});
        if (words.size() > 1) {
            name << u"starts_with(s.fname_key, k_name_key(:srch_w2))"_qs;
            c.params.append({u"srch_w2"_qs, words[1]});
        }
        if (words.size() > 2) {
            name << u"starts_with(s.sname_key, k_name_key(:srch_w3))"_qs;
            c.params.append({u"srch_w3"_qs, words[2]});
        }
        branches << u"("_qs + name.join(u" and "_qs) + u")"_qs;
    }

    // Numbers hold digits; text of signs only is looked for there too, as
    // the literal text it is, in either number, whatever its case
    // (db/schema.sql, k_numbers_hold: the part travels in the LIKE form).
    if (hasDigit(text) || !hasLetter(text)) {
        branches << u"s.numbers_key #~# lower(:srch_part)"_qs;
        c.params.append({u"srch_part"_qs, u"%"_qs + likeLiteral(text) + u"%"_qs});
    }

    // The document Id is one word of letters, digits and dashes.
    static const QRegularExpression idLike(u"^[0-9A-Za-z-]+$"_qs);
    if (idLike.match(text).hasMatch()) {
        branches << prefixRange(u"s.mseid_key"_qs, u"lower(:srch_id)"_qs);
        c.params.append({u"srch_id"_qs, text});
    }

    // The keys are prg's stored columns (db/schema.sql), compared with plain operators only,
    // so that each branch keeps its index under a desk's row-level security; the IPRAs are
    // found in prg and the list's row is the one of that id.
    c.sql = u"id in (select s.id from prg s where "_qs +
            (branches.size() == 1 ? branches.first()
                                  : u"("_qs + branches.join(u") or ("_qs) + u")"_qs) +
            u")"_qs;
    return c;
}

}  // namespace korvel
