/*
 * Words the questions asked before an assignment and the report on rows a batch refused. The
 * functions work only on the values passed in and write nothing; private helpers trim a name down
 * to its initial and put the organisation in quotation marks.
 */
#include "pages/distribute/assign_texts.h"

#include "pages/changed_row.h"

namespace korvel {

namespace {

QString initial(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? QString() : t.left(1).toUpper() + u'.';
}

QString quoted(const QString& org) {
    return u'«' + org.trimmed() + u'»';
}

}  // namespace

QString PersonShortName(const QString& lname, const QString& fname, const QString& sname) {
    QStringList parts;
    if (!lname.trimmed().isEmpty())
        parts << lname.trimmed();
    // A blank given name adds no part, so «Иванов», «Пётр» and an empty third name give «Иванов
    // П.» without a trailing space.
    for (const QString& given : {fname, sname})
        if (!initial(given).isEmpty())
            parts << initial(given);
    return parts.join(u' ');
}

QString AssignQuestion(const QString& prgnum, const QString& person, const QString& org) {
    const QString who = person.trimmed().isEmpty() ? QString() : u" ("_qs + person.trimmed() + u')';
    // One arg call with three texts fills the markers in a single pass, so a percent sign inside a
    // name is not taken for a marker.
    return u"Назначить ИПРА %1%2 организации %3?"_qs.arg(prgnum.trimmed(), who, quoted(org));
}

QString AssignManyQuestion(int count, const QString& org) {
    return u"Назначить %1 ИПРА организации %2?"_qs.arg(count).arg(quoted(org));
}

QString RefusedRowsText(const QStringList& prgnums, int assigned) {
    return u"%1, пока список был открыт. Не назначены (%2): %3.\nНазначено: %4. Список прочитан "
           "заново."_qs.arg(ChangedRowText())
               .arg(prgnums.size())
               .arg(prgnums.join(u", "_qs))
               .arg(assigned);
}

}  // namespace korvel
