#include "app/command_line.h"
#include "app/start_up.h"
#include "platform/process_setup.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>

int main(int argc, char** argv) {
    korvel::prepareProcess();
    if (argc > 1 && std::strcmp(argv[1], "hash-password") == 0) {
        QCoreApplication app(argc, argv);
        return korvel::runHashPassword();
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (korvel::isFileCommand(arguments)) {
        QCoreApplication app(argc, argv);
        return korvel::runFileCommand(QCoreApplication::arguments());
    }
    return korvel::runGui(argc, argv);
}
