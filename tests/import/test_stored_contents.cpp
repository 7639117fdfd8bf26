// The contents a run has stored, kept as a few bits a file: every content added is held,
// hardly any other is, and what is not a SHA-256 is never held.
#include "import/stored_contents.h"

#include <QCryptographicHash>
#include <QTest>
#include <thread>
#include <vector>

using namespace korvel;

namespace {

QByteArray sha(int n) {
    return QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Sha256).toHex();
}

}  // namespace

class TestStoredContents : public QObject {
    Q_OBJECT

  private slots:
    void holdsEveryContentAddedFromAnyThread() {
        constexpr int kFiles = 20000;
        StoredContents stored(kFiles);
        std::vector<std::thread> workers;
        for (int t = 0; t < 8; ++t)
            workers.emplace_back([&, t] {
                for (int n = t; n < kFiles; n += 8)
                    stored.add(sha(n));
            });
        for (std::thread& w : workers)
            w.join();
        int missed = 0;
        for (int n = 0; n < kFiles; ++n)
            missed += stored.mayHold(sha(n)) ? 0 : 1;
        QCOMPARE(missed, 0);

        // A "maybe" for a content never stored costs a question to the server: rare.
        int wrong = 0;
        for (int n = kFiles; n < kFiles + 100000; ++n)
            wrong += stored.mayHold(sha(n)) ? 1 : 0;
        QVERIFY2(wrong < 200, qPrintable(QString::number(wrong)));
    }

    void holdsNothingButHashes() {
        StoredContents stored(10);
        const QByteArray upper = sha(1).toUpper();
        for (const QByteArray& notAHash :
             {QByteArray(), QByteArray("abc"), sha(2).left(63), sha(3) + "0", QByteArray(64, 'g'),
              QByteArray(64, '\0')}) {
            stored.add(notAHash);
            QVERIFY2(!stored.mayHold(notAHash), notAHash.constData());
        }
        stored.add(upper);
        QVERIFY(stored.mayHold(sha(1)));  // the digits' case does not matter
        QVERIFY(!stored.mayHold(sha(4)));
    }
};

QTEST_APPLESS_MAIN(TestStoredContents)
#include "test_stored_contents.moc"
