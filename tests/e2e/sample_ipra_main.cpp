// korvel-sample-ipra: writes realistic IPRA documents to import into a demo database.
//
//   korvel-sample-ipra FOLDER [COUNT] [--seed N] [--senders N] [--today YYYY-MM-DD]
//
// COUNT files (default 10) named ipra_00000.xml, ... go into FOLDER (created when missing).
// The same seed and day always write the same documents; --senders sets how many sending
// organisations the documents name (default 4), so that a few names repeat. The documents
// are dated around today (or --today): some end within the alert period, some are overdue,
// some have no end.
#include "support/ipra_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"korvel-sample-ipra"_qs);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Writes generated IPRA XML documents for a demo import."_qs);
    parser.addHelpOption();
    parser.addPositionalArgument(u"folder"_qs, u"Where the files go (created when missing)."_qs);
    parser.addPositionalArgument(u"count"_qs, u"How many files (default 10)."_qs);
    const QCommandLineOption seed(u"seed"_qs, u"Seed of the documents (default 1)."_qs, u"N"_qs,
                                  u"1"_qs);
    const QCommandLineOption senders(u"senders"_qs, u"Distinct sender names (default 4)."_qs,
                                     u"N"_qs, u"4"_qs);
    const QCommandLineOption today(u"today"_qs,
                                   u"The day the documents are dated around (default today)."_qs,
                                   u"YYYY-MM-DD"_qs);
    parser.addOption(seed);
    parser.addOption(senders);
    parser.addOption(today);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    bool countOk = true, seedOk = true, sendersOk = true;
    const int count = args.size() > 1 ? args[1].toInt(&countOk) : 10;
    korvel::IpraGeneratorOptions options;
    options.seed = parser.value(seed).toUInt(&seedOk);
    options.senderCount = parser.value(senders).toInt(&sendersOk);
    options.today = parser.isSet(today) ? QDate::fromString(parser.value(today), Qt::ISODate)
                                        : QDate::currentDate();
    if (args.isEmpty() || args.size() > 2 || !countOk || count < 1 || !seedOk || !sendersOk ||
        options.senderCount < 1 || !options.today.isValid()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    const QStringList written = korvel::WriteIpraFolder(args[0], count, options);
    if (written.isEmpty()) {
        std::fprintf(stderr, "korvel-sample-ipra: cannot write into %s\n", qPrintable(args[0]));
        return 1;
    }
    std::printf("%lld files written to %s\n", static_cast<long long>(written.size()),
                qPrintable(QDir(args[0]).absolutePath()));
    return 0;
}
