#pragma once

#include "data/days.h"
#include "records/address.h"
#include "records/bounded_text.h"
#include "records/doc.h"

#include <QtGlobal>
#include <memory>
#include <vector>

namespace korvel {

// The owner of a programme (personType 0) or the owner's representative (1), with the
// addresses and documents it owns. An empty list stands for "no list yet".
struct TPerson {
    qint32 id = 0;          // k_person.id once found or created; the pid of addresses and documents
    qint32 prgId = 0;       // set by the store just before the person is written
    BoundedText<15> snils;  // empty for a representative
    BoundedText<30> lastName;
    BoundedText<30> firstName;
    BoundedText<30> secondName;
    BoundedText<20> phone;    // the owner's only; the last one read wins
    Day birthDate = kNoDate;  // zero for a representative
    quint8 personType = 0;
    std::vector<std::unique_ptr<TAddress>> addresses;  // in the order they were completed
    std::vector<std::unique_ptr<TDoc>> documents;      // in the order they were completed

    // Take ownership of a (non-null) address or document, appending it; returns it.
    TAddress& AddAddress(std::unique_ptr<TAddress> address);
    TDoc& AddDocument(std::unique_ptr<TDoc> document);
};

}  // namespace korvel
