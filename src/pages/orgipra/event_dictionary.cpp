#include "pages/orgipra/event_dictionary.h"

#include "data/dm.h"
#include "pages/orgipra/named_ids.h"
#include "platform/dialogs.h"
#include "records/query_read.h"

namespace korvel {

namespace {

void fillDictionary(Query& query) {
    NamedIds rows = ReadNamedIds(query, u"shname"_qs);
    DictionaryNames = std::move(rows.names);
    DictionaryIds = std::move(rows.ids);
}

QStringList column(Query& query, const QString& name) {
    QStringList out;
    QueryRead q(query);
    for (q->first(); !q->eof(); q->next())
        out.append(q[name].asString());
    return out;
}

}  // namespace

void LoadDictionary() {
    fillDictionary(dm->adoqEvDic);
}

void LoadTypedDictionary(int type, int subtype) {
    dm->adoqEvDicTyped.setInteger(u"type"_qs, type);
    dm->adoqEvDicTyped.setInteger(u"subtype"_qs, subtype);
    fillDictionary(dm->adoqEvDicTyped);
}

void ReleaseDictionary() {
    DictionaryNames = {};
    DictionaryIds = {};
}

QStringList LoadUsedNames(int type, int subtype) {
    dm->adoqEvNmUsed.setInteger(u"typeid"_qs, type);
    dm->adoqEvNmUsed.setInteger(u"stypeid"_qs, subtype);
    return column(dm->adoqEvNmUsed, u"name"_qs);
}

QStringList LoadUsedExecutors() {
    return column(dm->adoqEvExec, u"exname"_qs);
}

bool AddTypedName(QWidget* parent, const QString& name, bool typed, int type, int subtype) {
    if (!Dialogs::ask(parent, u"Добавить мероприятие в справочник?"_qs))
        return false;
    // Blanks alone are no name either: the list would show an empty entry.
    if (name.trimmed().isEmpty()) {
        Dialogs::refuse(parent, u"Не указано название мероприятия"_qs);
        return false;
    }
    if (!typed) {
        Dialogs::refuse(parent, u"Мероприятие уже есть в словаре"_qs);
        return false;
    }
    // The link takes the entry's id from this session's own insert, so an entry added at
    // another workstation meanwhile cannot be linked instead; a failed link takes the entry
    // back with it.
    Transaction transaction(dm->conPg);
    dm->adocEvDicIns.setText(u"name"_qs, name);
    dm->adocEvDicIns.setText(u"shname"_qs, name);
    dm->adocEvDicIns.execute();
    dm->adocEvDicLink.setInteger(u"type"_qs, type);
    dm->adocEvDicLink.setInteger(u"subtype"_qs, subtype);
    dm->adocEvDicLink.execute();
    transaction.commit();
    return true;
}

}  // namespace korvel
