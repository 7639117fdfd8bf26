#include "data/driver_messages.h"

#include <QtGlobal>
#include <cstring>

namespace korvel {

namespace {

QtMessageHandler g_next = nullptr;

void filterDriverMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only warnings: a fatal message still ends the program with its text.
    if ((type == QtWarningMsg || type == QtDebugMsg || type == QtInfoMsg) &&
        isSqlDriverMessage(context.category, text))
        return;
    if (g_next)
        g_next(type, context, text);
}

}  // namespace

bool isSqlDriverMessage(const char* category, const QString& text) {
    if (category && std::strncmp(category, "qt.sql", 6) == 0 &&
        (category[6] == '\0' || category[6] == '.'))
        return true;
    // Qt builds whose driver logs without a category: QODBCResult::…, QODBCDriver::…
    return text.startsWith(u"QODBC"_qs);
}

void keepDriverWarningsOffStandardError() {
    if (qEnvironmentVariableIntValue("KORVEL_SQL_WARNINGS") == 1)
        return;
    QtMessageHandler previous = qInstallMessageHandler(filterDriverMessages);
    if (previous != filterDriverMessages)
        g_next = previous;
}

}  // namespace korvel
