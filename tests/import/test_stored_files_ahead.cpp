// The ledger is asked about the files' contents a chunk at a time, ahead of the run, and a
// reader gets each file's answer once it has been asked for.
#include "import/stored_files_ahead.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

QByteArray sha(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

}  // namespace

class TestStoredFilesAhead : public QObject {
    Q_OBJECT

  private slots:
    void asksAChunkAtATimeAndAnswersEachFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<QByteArray> contents = {"a", "b", "", "a", "d", "e", "big file", "f"};
        QStringList files;
        for (int i = 0; i < contents.size(); ++i) {
            const QString path = dir.path() + u"/%1.xml"_qs.arg(i);
            files << path;
            if (i == 2) {
                // Never opened: the reader would wait for a writer forever.
                QCOMPARE(QProcess::execute(u"mkfifo"_qs, {path}), 0);
                continue;
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents[i]);
        }
        files << dir.path() + u"/missing.xml"_qs;

        IpraReadLimits limits;
        limits.maxFileBytes = 4;  // "big file" is past it: not read, not asked about
        QList<QList<QByteArray>> asked;
        const QSet<QByteArray> known = {sha("a"), sha("e"), sha("big file")};
        StoredFilesAhead ahead(
            files, limits,
            [&](const QList<QByteArray>& hashes) {
                asked << hashes;
                QSet<QByteArray> found;
                for (const QByteArray& h : hashes)
                    if (known.contains(h))
                        found << h;
                return found;
            },
            4);

        ahead.advanceTo(0);  // half a chunk ahead of file 0: the first chunk only
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0], (QList<QByteArray>{sha("a"), sha("b"), {}, sha("a")}));
        ahead.advanceTo(2);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1], (QList<QByteArray>{sha("d"), sha("e"), {}, sha("f")}));
        ahead.advanceTo(8);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[2], QList<QByteArray>{QByteArray()});
        ahead.advanceTo(8);
        QCOMPARE(asked.size(), 3);  // nothing left to ask about

        const QList<bool> stored = {true, false, false, true, false, true, false, false, false};
        for (int i = 0; i < files.size(); ++i) {
            const StoredFilesAhead::Answer answer = ahead.answer(i);
            QCOMPARE(answer.stored, stored[i]);
            QCOMPARE(answer.sha256, i < 8 && i != 2 && i != 6 ? sha(contents[i]) : QByteArray());
        }
    }

    // A reader waiting for an answer that the run will not ask for any more is let go.
    void cancelLetsAWaitingReaderGo() {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/1.xml"_qs;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a");
        f.close();
        StoredFilesAhead ahead({path}, {},
                               [](const QList<QByteArray>&) { return QSet<QByteArray>{}; });
        ahead.cancel();
        QCOMPARE(ahead.answer(0).stored, false);
    }
};

QTEST_GUILESS_MAIN(TestStoredFilesAhead)
#include "test_stored_files_ahead.moc"
