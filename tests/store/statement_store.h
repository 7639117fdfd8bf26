#pragma once

#include "import/sender_overrides.h"
#include "records/prg.h"
#include "store/store_finds.h"

#include <QtGlobal>

namespace korvel {

struct ImportSettings;

namespace test {

// The store written out as its statements one by one through the data module's named
// statements: find the programme by its Id, insert it when new (adding one to
// `newRecords`), then its groups, the organisation row and each person with its addresses
// and documents, found and overwritten or inserted. The program stores a file in one
// request (korvel_store_ipra); the tests compare its rows with these, statement by
// statement, so that the rules of the store are written twice only here.
void StoreByStatements(TPRG& record, int& newRecords, const SenderNameOverrides& overrides = {},
                       StoreFinds finds = StoreFinds::AsWritten);

// The programme row's id for a document Id, 0 when none has it.
qint32 FindProgramme(const QString& mseId);

// Makes an import run store each file by the statements above, in the file's transaction
// with its ledger row, instead of its one request.
void StoreFilesByStatements(ImportSettings& settings);

}  // namespace test
}  // namespace korvel
