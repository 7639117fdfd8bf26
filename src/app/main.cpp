#include "app/command_line.h"
#include "app/report_command.h"
#include "app/start_up.h"
#include "data/driver_messages.h"
#include "platform/process_setup.h"
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>

int main(int argc, char** argv) {
    korvel::prepareProcess();
    korvel::keepDriverWarningsOffStandardError();
    if (argc > 1 && std::strcmp(argv[1], "hash-password") == 0) {
        QCoreApplication app(argc, argv);
        korvel::installQtTranslations();
        return korvel::runHashPassword();
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (korvel::isReportCommand(arguments))
        return korvel::runReportCommand(argc, argv);
    if (korvel::isFileCommand(arguments)) {
        QCoreApplication app(argc, argv);
        korvel::installQtTranslations();
        return korvel::runFileCommand(QCoreApplication::arguments());
    }
    return korvel::runGui(argc, argv);
}
