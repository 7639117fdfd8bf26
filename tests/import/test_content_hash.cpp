// A file's SHA-256 as the ledger keeps it, for contents of every size the reader sees.
#include "import/content_hash.h"

#include <QCryptographicHash>
#include <QTest>

using namespace korvel;

class TestContentHash : public QObject {
    Q_OBJECT

  private slots:
    void isTheSha256InLowerCaseHex_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("a");
        QByteArray file(10240, '\0');
        // The i / 251 term shifts the pattern as it goes, so the blocks are not all alike; byte
        // 251 is 1757 + 1, which is 222 modulo 256.
        for (qsizetype i = 0; i < file.size(); ++i)
            file[i] = char(i * 7 + i / 251);
        QTest::newRow("10 KB") << file;
        // 10240 * 512 = 5242880 bytes.
        QTest::newRow("5 MB") << file.repeated(512);
    }
    void isTheSha256InLowerCaseHex() {
        QFETCH(QByteArray, content);
        QCOMPARE(Sha256Hex(content),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
        // A published digest written out, so the check does not rest on Qt's hash alone.
        QCOMPARE(Sha256Hex("abc"),
                 QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }
};

QTEST_APPLESS_MAIN(TestContentHash)
#include "test_content_hash.moc"
