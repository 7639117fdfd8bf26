#include "data/dm.h"

namespace korvel {

Tdm* dm = nullptr;

Tdm::Tdm(const ConnectionSettings& settings, QObject* parent) : QObject(parent), conPg(settings) {
    conPg.open();
    if (!dm)
        dm = this;
}

Tdm::~Tdm() {
    if (dm == this)
        dm = nullptr;
}

}  // namespace korvel
