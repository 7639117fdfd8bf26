#pragma once

#include "reports/bureau_read.h"
#include "reports/bureau_writer.h"

#include <QStringList>

namespace korvel {

class Connection;

// "ИПРА_<number>.<suffix>", the number's characters that no file system takes replaced by
// "_", and the IPRA's id added, since two IPRAs may share a number.
QString BureauFileName(const BureauDocument& document, const BureauWriter& writer);

// Writes each document into its own file in `dir` (made when missing). Each file is written
// under a temporary name and renamed when whole, so a reader never sees half a document;
// as every report file, it is readable by its owner only.
// Returns the paths written; throws Error with the text to show.
QStringList WriteBureauFiles(const std::vector<BureauDocument>& documents,
                             const BureauWriter& writer, const QString& dir);

// What «korvel report bureau» does: reads the selection's documents a batch at a time and
// writes them in the format of `word` (bureau_writer.h) into `dir`: a file per IPRA, or the
// batch writer's one file, under a temporary name renamed when whole. Nothing ready: the
// Russian error, and nothing is written. Throws Error with the text to show.
struct BureauWritten {
    QStringList files;
    size_t documents = 0;
    // Each document written: its IPRA and the version of the report it was read at, as a
    // sent mark names them.
    std::vector<std::pair<int, qint64>> versions;
};
BureauWritten WriteBureauDocuments(Connection& connection, const BureauSelection& selection,
                                   const QString& word, const QString& dir);

}  // namespace korvel
