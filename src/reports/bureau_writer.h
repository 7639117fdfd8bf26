#pragma once

#include "reports/bureau_document.h"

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

// The writer of a --format word, null for a word no writer has.
std::unique_ptr<BureauWriter> BureauWriterOfWord(const QString& word);
// The words there are writers for, "xml" first.
QStringList BureauFormatWords();

}  // namespace korvel
