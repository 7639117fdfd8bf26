// Which entries of a folder the import and the harvest take, in which order, and how.
#include "import/collect_xml_files.h"
#include "platform/file_names.h"
#include "store/store_test_support.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#endif

using namespace korvel;
using namespace korvel::test;

namespace {

// Leaves an empty file, closed when `file` goes out of scope: these tests are about names, so no
// content is needed. QVERIFY here returns from the helper alone; the calling test runs on with the
// failure recorded.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The caller passes the report in, so that it can also check the lines and breaths of the search,
// or set a stop beforehand.
QStringList collect(const QString& folder, RecordingReport& report) {
    FileList files;
    CollectXmlFiles(folder, files, report);
    return files.toStringList();
}

}  // namespace

// The tests share one temporary folder, which init() empties before each test and each data row,
// so none depends on what another left. Order is checked only where it is fixed or read from the
// same directory; elsewhere paths are compared as sets.
class TestCollectXmlFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString at(const QString& relative) const {
        return QDir::toNativeSeparators(dir_.path() + u'/' + relative);
    }

  private slots:
    // removeRecursively() deletes the folder itself as well as its contents, so mkpath() has to
    // make it again at the same path.
    void init() {
        QVERIFY(dir_.isValid());
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path()));
    }

    // ".xml" in any letter case: a scanner or a Windows desktop writes ".XML".
    void namesEndingInXmlWhateverTheCase() {
        for (const char* name :
             {"a.xml", "b.XML", "c.xml.bak", "d.Xml", "exml", ".hidden.xml", ".xml", "e.xml"})
            touch(dir_.path() + u'/' + QString::fromLatin1(name));
        // A folder without the ending is not entered: inside.xml is missing from the expected
        // paths though its own name would match.
        QVERIFY(QDir(dir_.path()).mkdir(u"old"_qs));
        touch(dir_.path() + u"/old/inside.xml"_qs);
        // The link's target does not exist, yet its path is expected: the name decides, not
        // whether the file can be opened.
        QVERIFY(QFile::link(dir_.path() + u"/missing"_qs, dir_.path() + u"/dangling.xml"_qs));

        RecordingReport report;
        const QStringList files = collect(dir_.path(), report);
        QCOMPARE(
            QSet<QString>(files.begin(), files.end()),
            (QSet<QString>{at(u"a.xml"_qs), at(u"b.XML"_qs), at(u"d.Xml"_qs), at(u".hidden.xml"_qs),
                           at(u".xml"_qs), at(u"e.xml"_qs), at(u"dangling.xml"_qs)}));
        // The sets above would hide a path listed twice; the size does not.
        QCOMPARE(files.size(), 7);
        QCOMPARE(report.lines, files);  // each found path is a line of the log
        // Eight touched names, the folder "old" and the dangling link make 10; inside.xml adds
        // none.
        QCOMPARE(report.breaths, 10);   // after every entry of the folder, counting or not
    }

    // A folder whose name matches is both searched and listed itself, after everything found in
    // it. The four paths are in.xml, z.xml, deep.xml and new.xml; where in.xml falls relative to
    // deep.xml is left to the file system, so it is not checked.
    void folderNamedXmlIsSearchedAndJoinsAfterItsFiles() {
        QVERIFY(QDir().mkpath(dir_.path() + u"/new.xml/deep.xml"_qs));
        touch(dir_.path() + u"/new.xml/in.xml"_qs);
        touch(dir_.path() + u"/new.xml/note.txt"_qs);
        touch(dir_.path() + u"/new.xml/deep.xml/z.xml"_qs);
        RecordingReport report;
        const QStringList files = collect(dir_.path(), report);
        QCOMPARE(files.size(), 4);
        const QString newXml = at(u"new.xml"_qs), deep = at(u"new.xml/deep.xml"_qs),
                      z = at(u"new.xml/deep.xml/z.xml"_qs), in = at(u"new.xml/in.xml"_qs);
        QCOMPARE(QSet<QString>(files.begin(), files.end()), (QSet<QString>{newXml, deep, z, in}));
        QVERIFY(files.indexOf(z) < files.indexOf(deep));
        QCOMPARE(files.last(), newXml);
    }

    // The order is the directory's own, as the operating system reads it back, not sorted
    // by name nor by creation.
    void entriesComeInTheFileSystemsOrder() {
#if defined(Q_OS_UNIX)
        QStringList created;
        for (int i = 0; i < 60; ++i) {
            // 37 and 60 share no factor, so the 60 names are all different, and they are created
            // out of name order: f0, f37, f14, f51 and so on.
            const QString name = u"f%1.xml"_qs.arg((i * 37) % 60);
            touch(dir_.path() + u'/' + name);
            created << at(name);
        }
        QStringList listed;
        DIR* d = opendir(QFile::encodeName(dir_.path()).constData());
        QVERIFY(d);
        while (const dirent* entry = readdir(d)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name != u"."_qs && name != u".."_qs)
                listed << at(name);
        }
        closedir(d);
        QStringList byName = listed;
        byName.sort();
        // If the directory's order equals one of the other two, a sorting collector could pass as
        // well, so the test skips instead of proving nothing.
        if (listed == byName || listed == created)
            QSKIP("this file system lists by name or by creation; the order shows nothing");
        RecordingReport report;
        QCOMPARE(collect(dir_.path(), report), listed);
#else
        QSKIP("reads the directory with the POSIX calls");
#endif
    }

    void pathsAreFolderSeparatorName() {
        touch(dir_.path() + u"/a.xml"_qs);
        RecordingReport report;
        const QString expected =
            QDir::toNativeSeparators(dir_.path()) + QDir::separator() + u"a.xml"_qs;
        QCOMPARE(collect(dir_.path(), report), QStringList{expected});
        QCOMPARE(collect(dir_.path() + u'/', report), QStringList{expected});  // no doubled one
    }

    void linkBackToAFolderEnds() {
        touch(dir_.path() + u"/a.xml"_qs);
        // The link points to the folder that holds it, so following it without end would give
        // loop.xml/loop.xml/a.xml and deeper. It is expected once, as an entry, with nothing
        // listed through it.
        QVERIFY(QFile::link(dir_.path(), dir_.path() + u"/loop.xml"_qs));
        RecordingReport report;
        const QStringList files = collect(dir_.path(), report);
        QCOMPARE(QSet<QString>(files.begin(), files.end()),
                 (QSet<QString>{at(u"a.xml"_qs), at(u"loop.xml"_qs)}));
        QCOMPARE(files.size(), 2);
    }

    void stopEndsTheSearch() {
        for (int i = 0; i < 5; ++i)
            touch(dir_.path() + u"/%1.xml"_qs.arg(i));
        RecordingReport report;
        // All five names match. The second breath sets the stop, so two paths are kept and no
        // third entry is reached.
        report.stopAfterBreaths = 2;
        QCOMPARE(collect(dir_.path(), report).size(), 2);
        QCOMPARE(report.breaths, 2);
    }

    void emptyListWarns_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");  // relative to the folder
        QTest::newRow("only other names")
            << u""_qs << QStringList{u"a.xml.bak"_qs, u"b.txt"_qs, u"xml"_qs};
        // A folder that does not exist gives the same empty list and the same message as one
        // without matches, not an exception.
        QTest::newRow("no such folder") << u"missing"_qs << QStringList();
        QTest::newRow("empty") << u""_qs << QStringList();
    }
    void emptyListWarns() {
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        for (const QString& f : files)
            touch(dir_.path() + u'/' + f);
        RecordingReport report;
        QVERIFY(XmlFileList(dir_.path() + u'/' + folder, report).isEmpty());
        // Comparing the whole list also checks that the warning comes exactly once.
        QCOMPARE(report.messages,
                 QStringList{u"Не найдены файлы *.xml! Выберите другую папку."_qs});
    }

    // A name that is not UTF-8 (windows-1251 on a shared folder) is listed by its bytes:
    // the path goes back to the same file, and the log shows each such byte as \xHH.
    void nameThatIsNotUtf8IsListed() {
#if defined(Q_OS_UNIX)
        const QByteArray cp1251 = "\xcf\xf0\xee\xf2\xee\xea\xee\xeb.xml";  // «Протокол.xml»
        // The path is joined as bytes, because the name cannot be written as ordinary UTF-8 text;
        // fopen() then takes those bytes unchanged, where QFile would encode a QString.
        const QByteArray native = QFile::encodeName(dir_.path()) + '/' + cp1251;
        FILE* f = std::fopen(native.constData(), "w");
        QVERIFY(f);
        std::fclose(f);
        touch(dir_.path() + u"/b.xml"_qs);
        RecordingReport report;
        const QStringList files = collect(dir_.path(), report);
        QCOMPARE(files.size(), 2);
        // The directory may give the two files in either order, so the odd one is picked as the
        // path that is not b.xml.
        const QString odd = files[0].endsWith(u"/b.xml"_qs) ? files[1] : files[0];
        QCOMPARE(NativeName(odd), native);
        QVERIFY(HoldsRawBytes(odd));
        QVERIFY(StatFile(odd).isFile);
        // Here the logged line differs from the listed path: the byte cf is written out as the
        // four characters \xcf, while the path still leads back to the raw name.
        QVERIFY(report.lines.contains(QDir::toNativeSeparators(dir_.path()) +
                                      u"/\\xcf\\xf0\\xee\\xf2\\xee\\xea\\xee\\xeb.xml"_qs));
        // The folder is shared, so a file that init() could not clear away would turn up in the
        // lists of later tests.
        std::remove(native.constData());  // Qt's own removal cannot see it
#else
        QSKIP("Windows names are UTF-16");
#endif
    }

    void listWithFilesDoesNotWarn() {
        touch(dir_.path() + u"/a.xml"_qs);
        RecordingReport report;
        QCOMPARE(XmlFileList(dir_.path(), report).toStringList(), QStringList{at(u"a.xml"_qs)});
        QVERIFY(report.messages.isEmpty());
    }
};

// Supplies main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCollectXmlFiles)
#include "test_collect_xml_files.moc"
