#include "platform/process_setup.h"

#include <QByteArray>
#include <QtGlobal>

namespace korvel {

void prepareProcess() {
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
#endif
}

}  // namespace korvel
