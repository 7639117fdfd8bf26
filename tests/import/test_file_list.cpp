// A run's file list gives back every path as it was added, in order, whichever folder it
// came from.
#include "import/file_list.h"

#include <QTest>

using namespace korvel;

class TestFileList : public QObject {
    Q_OBJECT

  private slots:
    void givesBackEveryPathInOrder() {
        FileList files;
        QStringList expected;
        const auto add = [&](const QString& folder, const QString& name) {
            files.append(folder, name);
            expected << folder + name;
        };
        add(u"/data/in/"_qs, u"a.xml"_qs);
        add(u"/data/in/"_qs, u"б в.xml"_qs);
        add(u"/data/in/sub.xml/"_qs, u"c.xml"_qs);  // a folder searched in the middle
        add(u"/data/in/"_qs, u"d.xml"_qs);          // and the folder again after it
        add(u"/data/in/"_qs, u""_qs);
        add(u""_qs, u"e.xml"_qs);
        files.squeeze();
        QCOMPARE(files.size(), expected.size());
        QCOMPARE(files.toStringList(), expected);
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(files[i], expected[i]);

        const FileList copy = files;
        files.append(u"/x/"_qs, u"f.xml"_qs);
        QCOMPARE(copy.toStringList(), expected);  // a copy keeps what it had
        QCOMPARE(files[expected.size()], u"/x/f.xml"_qs);
    }

    void takesAListOfPaths() {
        const QStringList paths = {u"/a/b.xml"_qs, u"C:\\in\\c.xml"_qs, u"d.xml"_qs,
                                   u"/a/e.xml"_qs};
        QCOMPARE(FileList(paths).toStringList(), paths);
        QVERIFY(FileList().isEmpty());
        QCOMPARE((FileList{u"/a/b.xml"_qs}), FileList(QStringList{u"/a/b.xml"_qs}));
    }
};

QTEST_APPLESS_MAIN(TestFileList)
#include "test_file_list.moc"
