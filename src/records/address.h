#pragma once

#include "records/bounded_text.h"

#include <QtGlobal>

namespace korvel {

// An address type code as the record holds it: one byte, the code taken modulo 256.
inline quint8 addressTypeByte(qint32 code) {
    return static_cast<quint8>(code);
}

// One address of a person (a k_address row).
struct TAddress {
    quint8 addressType = 0;  // code from the document; the stored address is keyed by it
    BoundedText<150> fullText;
    BoundedText<30> place;
    BoundedText<30> street;
    BoundedText<10> house;
    BoundedText<10> appartment;
    BoundedText<20> phone;  // only the case loader fills it; the import stores the person's phone
};

}  // namespace korvel
