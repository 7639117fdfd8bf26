// Moving a file into a folder: nothing there is ever replaced, a link moves as itself.
#include "platform/file_move.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

}  // namespace

class TestFileMove : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QString from_, to_;

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        from_ = dir_->filePath(u"in"_qs);
        to_ = dir_->filePath(u"done"_qs);
        QVERIFY(QDir().mkpath(from_) && QDir().mkpath(to_));
    }

    // A name taken in the folder, twice over: the file gets the first free name, and the
    // files already there keep what they held.
    void aTakenNameIsNeverReplaced() {
        write(to_ + u"/a.xml"_qs, "old");
        write(to_ + u"/a-2.xml"_qs, "older");
        write(from_ + u"/a.xml"_qs, "new");
        const FileMoved moved = MoveFileInto(from_ + u"/a.xml"_qs, to_);
        QVERIFY2(moved.moved, qPrintable(moved.error));
        QCOMPARE(moved.path, to_ + u"/a-3.xml"_qs);
        QCOMPARE(read(to_ + u"/a.xml"_qs), QByteArray("old"));
        QCOMPARE(read(to_ + u"/a-2.xml"_qs), QByteArray("older"));
        QCOMPARE(read(to_ + u"/a-3.xml"_qs), QByteArray("new"));
        QVERIFY(!QFile::exists(from_ + u"/a.xml"_qs));
    }

    void aFreeNameIsKept() {
        write(from_ + u"/b.xml"_qs, "b");
        const FileMoved moved = MoveFileInto(from_ + u"/b.xml"_qs, to_);
        QVERIFY(moved.moved);
        QCOMPARE(moved.path, to_ + u"/b.xml"_qs);
    }

#ifdef Q_OS_UNIX
    // A link named *.xml that points out of the folder: the link moves, the file it points
    // at stays where it is, untouched.
    void aLinkMovesAsItself() {
        const QString outside = dir_->filePath(u"outside.txt"_qs);
        write(outside, "outside");
        QVERIFY(QFile::link(outside, from_ + u"/l.xml"_qs));
        write(to_ + u"/l.xml"_qs, "there");
        const FileMoved moved = MoveFileInto(from_ + u"/l.xml"_qs, to_);
        QVERIFY2(moved.moved, qPrintable(moved.error));
        QCOMPARE(QFileInfo(moved.path).symLinkTarget(), outside);
        QCOMPARE(read(outside), QByteArray("outside"));
        QCOMPARE(read(to_ + u"/l.xml"_qs), QByteArray("there"));
        QVERIFY(!QFileInfo(from_ + u"/l.xml"_qs).isSymLink());
    }
#endif

    // Into another file system the file is copied anew and the original removed; a link
    // is not followed there, it stays.
    void anotherFileSystemGetsACopy() {
        QTemporaryDir other(u"/dev/shm/korvel-move-XXXXXX"_qs);
        if (!other.isValid() || QStorageInfo(other.path()).device() == QStorageInfo(from_).device())
            QSKIP("no second file system at hand");
        write(from_ + u"/c.xml"_qs, "c");
        FileMoved moved = MoveFileInto(from_ + u"/c.xml"_qs, other.path());
        QVERIFY2(moved.moved, qPrintable(moved.error));
        QCOMPARE(read(other.path() + u"/c.xml"_qs), QByteArray("c"));
        QVERIFY(!QFile::exists(from_ + u"/c.xml"_qs));
        QVERIFY(QFile::link(from_ + u"/none"_qs, from_ + u"/l.xml"_qs));
        moved = MoveFileInto(from_ + u"/l.xml"_qs, other.path());
        QVERIFY(!moved.moved);
        QVERIFY(QFileInfo(from_ + u"/l.xml"_qs).isSymLink());
        QVERIFY(!QFileInfo(other.path() + u"/l.xml"_qs).exists());
    }

    void aFolderOrAMissingFileStays() {
        QVERIFY(QDir().mkpath(from_ + u"/sub.xml"_qs));
        FileMoved moved = MoveFileInto(from_ + u"/sub.xml"_qs, to_);
        QVERIFY(!moved.moved);
        QCOMPARE(moved.error, u"это папка"_qs);
        QVERIFY(QFileInfo(from_ + u"/sub.xml"_qs).isDir());
        moved = MoveFileInto(from_ + u"/gone.xml"_qs, to_);
        QVERIFY(!moved.moved);
        QCOMPARE(moved.error, u"файла больше нет"_qs);
        QVERIFY(QDir(to_).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileMove)
#include "test_file_move.moc"
