#pragma once

#include "import/current_item.h"
#include "import/ipra_reader.h"
#include "records/address.h"
#include "records/doc.h"
#include "records/prg.h"

#include <QByteArray>
#include <QString>

namespace korvel {

// What the import handler keeps while one file is read: the record being filled, and the
// address and document that the following values fill. The last of record.eventGroups is
// the group being filled. A state serves one file only.
struct IpraReadState {
    explicit IpraReadState(TPRG& record) : record(record) {}

    TPRG& record;
    CurrentItem<TAddress> address;
    CurrentItem<TDoc> document;
};

// The import handler: applies one (key, value) pair to state.record by the IPRA key table;
// a key outside the table is ignored. Throws ConversionError for a malformed date, integer
// or boolean, and IpraFileRefused for a value whose person, group, address or document has
// not been started by its element yet (the reason names both elements).
void ApplyValue(IpraReadState& state, const QString& key, const QString& value);

// ReadIpraFile / ReadIpraData with ApplyValue, filling a fresh `record`. A value that does
// not convert refuses the file, naming the element and the value.
IpraReadResult ReadIpraRecord(const QString& path, TPRG& record, const IpraReadLimits& limits = {});
IpraReadResult ReadIpraRecordData(const QByteArray& document, TPRG& record,
                                  const IpraReadLimits& limits = {});

}  // namespace korvel
