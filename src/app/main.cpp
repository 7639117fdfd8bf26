#include "app/start_up.h"

#include <QCoreApplication>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "hash-password") == 0) {
        QCoreApplication app(argc, argv);
        return korvel::runHashPassword();
    }
    return korvel::runGui(argc, argv);
}
