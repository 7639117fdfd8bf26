#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace korvel {

namespace {
// Qt's catalogues the program's windows use: base covers widgets, dialogs,
// the XML parser's messages and the SQL module's.
const QString kCatalogue = u"qtbase_ru"_qs;
}  // namespace

QStringList qtTranslationFolders() {
    const QString own = QCoreApplication::applicationDirPath();
    return {own, own + u"/translations"_qs, QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString installQtTranslations() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const QString& folder : qtTranslationFolders()) {
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (translator->load(kCatalogue, folder)) {
            const QString file = translator->filePath();
            QCoreApplication::installTranslator(translator.release());
            return file;
        }
    }
    std::fprintf(stderr, "korvel: %s.qm not found in %s; Qt's own texts stay English\n",
                 qPrintable(kCatalogue),
                 qPrintable(QDir::toNativeSeparators(qtTranslationFolders().join(u", "_qs))));
    return {};
}

}  // namespace korvel
