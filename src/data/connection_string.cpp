#include "data/connection_string.h"

#include "data/libpq_options.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace korvel {
namespace {

struct Attribute {
    QString key;
    QString value;  // as written, braces included
    bool hasValue = true;
};

// KEY=VALUE pairs separated by ";"; a value in braces may hold ";".
QList<Attribute> attributesOf(const QString& text) {
    QList<Attribute> attributes;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype equals = text.indexOf(u'=', i);
        const qsizetype semicolon = text.indexOf(u';', i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // a part without "=": kept as a key alone
            const qsizetype end = semicolon < 0 ? text.size() : semicolon;
            if (end > i)
                attributes.append({text.mid(i, end - i).trimmed(), QString(), false});
            i = end + 1;
            continue;
        }
        Attribute a{text.mid(i, equals - i).trimmed(), {}};
        qsizetype end = equals + 1;
        if (end < text.size() && text[end] == u'{') {
            const qsizetype close = text.indexOf(u'}', end);
            end = close < 0 ? text.size() : close + 1;
        }
        const qsizetype next = text.indexOf(u';', end);
        const qsizetype stop = next < 0 ? text.size() : next;
        a.value = text.mid(equals + 1, stop - equals - 1);
        attributes.append(a);
        i = stop + 1;
    }
    return attributes;
}

bool is(const Attribute& a, QStringView key) {
    return a.key.compare(key, Qt::CaseInsensitive) == 0;
}

QString keepaliveOptions(int keepaliveSeconds, const QString& given) {
    constexpr int kProbes = 3;
    const int interval = qBound(1, keepaliveSeconds / 6, 10);
    // Data sent and not acknowledged for as long is a lost connection, too.
    const int unacknowledgedMs = (keepaliveSeconds + interval * kProbes) * 1000;
    const QList<std::pair<QString, QString>> options = {
        {u"keepalives"_qs, u"1"_qs},
        {u"keepalives_idle"_qs, QString::number(keepaliveSeconds)},
        {u"keepalives_interval"_qs, QString::number(interval)},
        {u"keepalives_count"_qs, QString::number(kProbes)},
        {u"tcp_user_timeout"_qs, QString::number(unacknowledgedMs)},
    };
    QStringList words;
    for (const auto& [name, value] : options) {
        if (!given.contains(QRegularExpression(u"(^|\\s)%1\\s*="_qs.arg(name))))
            words << name + u'=' + value;
    }
    return words.join(u' ');
}

// pqopt={given} with the keepalive options the setting does not give.
QString withKeepalives(const QString& pqopt, int keepaliveSeconds) {
    QString given = pqopt.trimmed();
    if (given.startsWith(u'{') && given.endsWith(u'}'))
        given = given.mid(1, given.size() - 2).trimmed();
    const QString added = keepaliveOptions(keepaliveSeconds, given);
    return u'{' + (given.isEmpty() || added.isEmpty() ? given + added : given + u' ' + added) +
           u'}';
}

}  // namespace

QString OdbcConnectionText(const QString& dataSource, int keepaliveSeconds) {
    const bool keepalives = keepaliveSeconds > 0;
    if (!dataSource.contains(u'=')) {
        // A bare name: the driver puts "DSN=" before it, the options follow it.
        if (!keepalives)
            return dataSource;
        // The pqopt given here replaces the data source's own, which it therefore carries.
        return dataSource + u";pqopt="_qs +
               withKeepalives(DataSourcePqopt(dataSource), keepaliveSeconds);
    }
    QList<Attribute> attributes = attributesOf(dataSource);
    bool hasPqopt = false;
    for (Attribute& a : attributes) {
        if (is(a, u"pqopt")) {
            hasPqopt = true;
            if (keepalives)
                a.value = withKeepalives(a.value, keepaliveSeconds);
        }
    }
    if (keepalives && !hasPqopt) {
        QString named;  // the data source the string names, whose own pqopt it then carries
        for (const Attribute& a : attributes)
            if (is(a, u"DSN"))
                named = a.value;
        attributes.append({u"pqopt"_qs, withKeepalives(DataSourcePqopt(named), keepaliveSeconds)});
    }

    QStringList parts;
    std::optional<QString> first;  // what the driver's "DSN=" is put before
    // Qt's driver looks for these texts anywhere in the string, not as keys.
    const bool passedAsIs = dataSource.contains(u"DRIVER=", Qt::CaseInsensitive) ||
                            dataSource.contains(u"SERVER=", Qt::CaseInsensitive);
    for (const Attribute& a : attributes) {
        if (!passedAsIs && !first && is(a, u"DSN")) {
            first = a.value;
            continue;
        }
        parts << (a.hasValue ? a.key + u'=' + a.value : a.key);
    }
    if (!passedAsIs)
        parts.prepend(first.value_or(u"DEFAULT"_qs));
    return parts.join(u';');
}

}  // namespace korvel
