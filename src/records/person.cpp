/*
 * Appends addresses and documents to a person's lists. Returned references survive later appends,
 * because the vectors hold pointers to separate heap objects.
 */
#include "records/person.h"

namespace korvel {

TAddress& TPerson::AddAddress(std::unique_ptr<TAddress> address) {
    Q_ASSERT(address);
    addresses.push_back(std::move(address));
    return *addresses.back();
}

TDoc& TPerson::AddDocument(std::unique_ptr<TDoc> document) {
    Q_ASSERT(document);
    documents.push_back(std::move(document));
    return *documents.back();
}

}  // namespace korvel
