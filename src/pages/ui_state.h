#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class QSplitter;

namespace korvel {

// What each user leaves of the screen's arrangement: column widths, order and hidden
// columns of every grid, splitter positions, the folder last imported from. Kept per login
// in a file of its own (KORVEL_UI_STATE, else ui-state.ini in the user's configuration
// folder), apart from the connection settings. Nothing is kept while no one is signed in.
namespace UiState {

// The login whose arrangement is read and written; empty stops both.
void setUser(const QString& login);
QString user();

QVariant value(const QString& key);
void setValue(const QString& key, const QVariant& value);
// Written out now (the file is otherwise written when the program ends).
void sync();
// Where the arrangement is kept.
QString filePath();

}  // namespace UiState

// The splitter keeps the position the user last gave it, under `key`; until then its panes
// share the room by `shares` (e.g. {2, 1}: two thirds and one third), whatever their
// contents ask for.
void rememberSplitter(QSplitter* splitter, const QString& key, const QList<int>& shares);

}  // namespace korvel
