#include "platform/process_setup.h"

#include <QtGlobal>

namespace korvel {

void prepareProcess() {
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

}  // namespace korvel
