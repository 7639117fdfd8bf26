#pragma once

#include <QMap>
#include <QString>
#include <utility>
#include <vector>

namespace korvel {

// The record each readable fixture of tests/data must give, every field named (in the
// form of RecordFields), by file name.
std::vector<std::pair<QString, QMap<QString, QString>>> ExpectedFixtureFields();

}  // namespace korvel
