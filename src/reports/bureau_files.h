#pragma once

#include "reports/bureau_writer.h"

#include <QStringList>

namespace korvel {

// "ИПРА_<number>.<suffix>", the number's characters that no file system takes replaced by
// "_", and the IPRA's id added, since two IPRAs may share a number.
QString BureauFileName(const BureauDocument& document, const BureauWriter& writer);

// Writes each document into its own file in `dir` (made when missing). Each file is written
// under a temporary name and renamed when whole, so a reader never sees half a document;
// as every report file, it is readable by its owner only.
// Returns the paths written; throws Error with the text to show.
QStringList WriteBureauFiles(const std::vector<BureauDocument>& documents,
                             const BureauWriter& writer, const QString& dir);

// Writes every document into one file of the batch writer's in `dir` (made when missing),
// under a temporary name renamed when whole, readable by its owner only. Returns its path.
QString WriteBureauBatch(const std::vector<BureauDocument>& documents,
                         const BureauSelection& selection, const BureauBatchWriter& writer,
                         const QString& dir);

}  // namespace korvel
