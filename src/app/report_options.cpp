/*
 * Turns the words of a report command line into a ReportRequest and creates the Qt application the
 * command runs in. EachOption splits the words into pairs, TakePeriodOption parses the ones it
 * knows through dateOption and numberOption, and CheckPeriod belongs after the last pair, since
 * the two dates may come in either order. Bad input leaves as a thrown UsageError.
 */
#include "app/report_options.h"

#include <QGuiApplication>

namespace korvel {

QDate dateOption(const QString& option, const QString& text) {
    // Tried in turn: 2026-01-05 fails the first form and fits the second, while 31.02.2026 fails
    // both.
    for (const QString& form : {u"dd.MM.yyyy"_qs, u"yyyy-MM-dd"_qs}) {
        const QDate d = QDate::fromString(text, form);
        if (d.isValid())
            return d;
    }
    throw UsageError{u"%1: не дата: %2 (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)"_qs.arg(option, text)};
}

int numberOption(const QString& option, const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    // A failed or overflowing parse clears ok; "0" and "-3" parse but are refused here.
    if (!ok || n <= 0)
        throw UsageError{u"%1: не число: %2"_qs.arg(option, text)};
    return n;
}

void EachOption(const QStringList& rest, int first,
                const std::function<void(const QString& option, const QString& value)>& take) {
    // Pairing goes by position alone: "--from --to X" gives --from the value "--to", then X fails
    // for lack of a value.
    for (int i = first; i < rest.size(); i += 2) {
        if (i + 1 >= rest.size())
            throw UsageError{rest.at(i) + u": нет значения"_qs};
        take(rest.at(i), rest.at(i + 1));
    }
}

bool TakePeriodOption(ReportRequest& request, const QString& option, const QString& value) {
    if (option == u"--from")
        request.from = dateOption(option, value);
    else if (option == u"--to")
        request.to = dateOption(option, value);
    else if (option == u"--org")
        request.orgId = numberOption(option, value);
    else
        return false;
    return true;
}

void CheckPeriod(const ReportRequest& request) {
    if (!request.from.isValid() || !request.to.isValid())
        throw UsageError{u"нужны --from и --to"_qs};
    // Equal dates pass, as a period of one day.
    if (request.from > request.to)
        throw UsageError{u"--from позже --to"_qs};
}

namespace {

// The offscreen platform's notice that a scheduler's environment names no runtime folder
// (Qt then uses a private one in /tmp) would fill every run's log; it is dropped.
QtMessageHandler g_nextHandler =
    nullptr;  // the one installed before (it keeps driver warnings off)
void quietPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, text);
    else
        qt_message_output(type, context, text);
}

}  // namespace

std::unique_ptr<QCoreApplication> ReportApplication(int& argc, char** argv, bool needsFonts) {
    if (!needsFonts)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Must precede the QGuiApplication, whose constructor loads the platform plugin; a platform
    // already named is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_nextHandler = qInstallMessageHandler(quietPlatformNotices);
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace korvel
