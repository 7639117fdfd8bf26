#pragma once

#include "reports/bureau_document.h"
#include "reports/bureau_read.h"

#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

namespace korvel {

// One format of the document for the bureau, written from the read model: another format
// (the bureau's own exchange schema, when it is published) is one more writer.
class BureauWriter {
  public:
    virtual ~BureauWriter() = default;
    virtual QString suffix() const = 0;  // of the file name, without the dot
    // Throws Error when the device refuses the text.
    virtual void write(const BureauDocument& document, QIODevice& out) const = 0;
};

// A format that holds every IPRA of a selection in one file (the register of a period),
// beside the writers of one file per IPRA. The documents come a batch at a time: begin, then
// add each in order, then finish; the file is whole only when finished.
class BureauBatchWriter {
  public:
    virtual ~BureauBatchWriter() = default;
    virtual QString suffix() const = 0;
    // The file's name, without the suffix, for the selection.
    virtual QString baseName(const BureauSelection& selection) const = 0;
    // Each throws Error with the text to show.
    virtual void begin(const QString& path, const BureauSelection& selection) = 0;
    virtual void add(const BureauDocument& document) = 0;
    virtual void finish() = 0;
};

// The writer of a --format word, null for a word no writer (batch writer) has. A word has
// one or the other.
std::unique_ptr<BureauWriter> BureauWriterOfWord(const QString& word);
std::unique_ptr<BureauBatchWriter> BureauBatchWriterOfWord(const QString& word);
// The words there are writers for, "xml" first.
QStringList BureauFormatWords();

}  // namespace korvel
