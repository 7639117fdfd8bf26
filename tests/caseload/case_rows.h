#pragma once

#include "harness/test_database.h"

#include <QString>

namespace korvel::test {

// Rows of stored cases, written straight into a test database beside the program's own
// connection. Dates are given as ISO text ("2020-03-01"); every value is a literal of the
// test itself, so plain SQL text is enough here.
class CaseRows {
  public:
    explicit CaseRows(TestDatabase& db) : db_(db) {}

    // A prg row with recognisable values; returns its id.
    int programme();
    // A k_ipra_mo row for the programme; recover and compens NULL when empty.
    void mo(int prgId, const QString& sendMo, const QString& recover = {},
            const QString& compens = {});
    // A k_person row (ptype 0 owner, 1 representative); returns its id.
    int person(int prgId, int ptype, const QString& lname = u"Петров"_qs);
    void address(int pid, int atype, const QString& afull, const QString& phone);
    void document(int pid, const QString& title, const QString& series, const QString& numb,
                  const QString& issuer, const QString& issuedt);
    void group(int prgId, int typeId, const QString& pfrom, const QString& pto);
    // A k_evdt row; returns its id (given explicitly when id > 0).
    int event(int prgId, int typeId, int stypeId, int state, int id = 0);

    // A whole case: programme, sender row and owner; returns the programme id.
    int plainCase();

    TestDatabase& db() { return db_; }

  private:
    TestDatabase& db_;
    int serial_ = 0;
};

// Literal text for SQL: quoted, or NULL when empty.
QString sqlText(const QString& text);

}  // namespace korvel::test
