/*
 * Reads a data source's pqopt entry through the ODBC installer library and returns its bare text.
 */
#include "data/libpq_options.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <odbcinst.h>

namespace korvel {

QString DataSourcePqopt(const QString& dataSourceName) {
    const QByteArray name = dataSourceName.trimmed().toUtf8();
    if (name.isEmpty())
        return {};
    char value[2048] = {};
    const int n = SQLGetPrivateProfileString(name.constData(), "pqopt", "", value,
                                             int(sizeof value), "odbc.ini");
    // Capped at 2047, so a larger reported length cannot read past the buffer.
    QString text =
        n > 0 ? QString::fromUtf8(value, qMin<int>(n, int(sizeof value) - 1)).trimmed() : QString();
    // Braces go only as a pair: {sslmode=require} becomes sslmode=require.
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

}  // namespace korvel
