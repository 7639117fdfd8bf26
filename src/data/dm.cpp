#include "data/dm.h"

namespace korvel {

thread_local Tdm* dm = nullptr;

Tdm::Tdm(const ConnectionSettings& settings, QObject* parent) : QObject(parent), conPg(settings) {
    // In database sign-in mode the connection waits for the login dialog's account.
    if (settings.auth == SignInMode::Shared)
        conPg.open();
    if (!dm)
        dm = this;
}

Tdm::~Tdm() {
    if (dm == this)
        dm = nullptr;
}

}  // namespace korvel
