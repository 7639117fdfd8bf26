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

// Qt 6 asks for the file chooser's type names («Папка», «Диск», …) under a
// context the catalogue may still hold under Qt 5's names; those are taken
// from there.
class QtTranslator : public QTranslator {
  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (!text.isEmpty() || !context || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return text;
        for (const char* older : {"QFileSystemModel", "QFileDialog"}) {
            text = QTranslator::translate(older, source, disambiguation, n);
            if (text.isEmpty())
                text = QTranslator::translate(older, source, nullptr, n);
            if (!text.isEmpty())
                break;
        }
        return text;
    }
};
}  // namespace

QStringList qtTranslationFolders() {
    const QString own = QCoreApplication::applicationDirPath();
    return {own, own + u"/translations"_qs, QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString installQtTranslations() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const QString& folder : qtTranslationFolders()) {
        auto translator = std::make_unique<QtTranslator>(QCoreApplication::instance());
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
