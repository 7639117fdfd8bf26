#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace korvel {

// The event-name dictionary list: position k of both describes one row of the last load
// (trimmed shname, kv_rhb_dic id). Every load rebuilds both from scratch; they hold the
// whole dictionary after a grid fill and the entries of one key while the editor is open.
inline QStringList DictionaryNames;
inline QList<int> DictionaryIds;

// The whole dictionary, by full name (the main window's third set-up; every grid fill).
void LoadDictionary();
// The entries linked to one type and subtype, by full name (the editor's pick list).
void LoadTypedDictionary(int type, int subtype);
// The main window's tear-down.
void ReleaseDictionary();

// Names typed before for a type and subtype, exactly as stored.
QStringList LoadUsedNames(int type, int subtype);
// Executor names typed before, alphabetically.
QStringList LoadUsedExecutors();

// Adds a typed event name to the dictionary under a type and subtype, after asking. Refuses
// an empty name and a name picked from the dictionary. The entry and its link are written
// in one transaction, the link taking the id the insert itself produced. Reloads nothing.
// True when the entry was added.
bool AddTypedName(QWidget* parent, const QString& name, bool typed, int type, int subtype);

}  // namespace korvel
