#pragma once

#include "data/days.h"
#include "records/bounded_text.h"

namespace korvel {

// An identity document, or for a representative also the document granting the authority
// (a k_doc row).
struct TDoc {
    BoundedText<30> title;
    BoundedText<30> series;
    BoundedText<30> number;
    BoundedText<150> issuer;
    Day issueDate = kNoDate;
};

}  // namespace korvel
