#pragma once

#include "data/query.h"

namespace korvel {

// One read of a named query: opened afresh on construction and closed again when the reader
// leaves, error or not. Several handlers share these statements, and an open query would
// otherwise keep showing its old result to the next reader.
class QueryRead {
  public:
    explicit QueryRead(Query& query) : query_(query) {
        query_.close();
        query_.open();
    }
    ~QueryRead() { query_.close(); }
    QueryRead(const QueryRead&) = delete;
    QueryRead& operator=(const QueryRead&) = delete;

    Query& operator*() const { return query_; }
    Query* operator->() const { return &query_; }
    Field operator[](const QString& column) const { return query_.field(column); }

  private:
    Query& query_;
};

}  // namespace korvel
