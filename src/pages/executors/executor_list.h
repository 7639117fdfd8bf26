#pragma once

#include <QList>
#include <QStringList>

namespace korvel {

// The executor list: the short names and ids of the organisation dictionary,
// in the order the executors grid shows them (by name, or by id after a click
// on "№"). The event editor turns a chosen index into an id through
// ExecutorIds, the event grids an id back into a name through both.
// Only LoadExecutorList changes them, always as a pair.
inline QStringList ExecutorNames;
inline QList<int> ExecutorIds;

// Rebuilds both from adoqExecs (opened when closed) and closes the query.
// On a failure the previous pair stays as it was.
void LoadExecutorList();
// The main window's tear-down: releases both.
void ReleaseExecutorList();

}  // namespace korvel
