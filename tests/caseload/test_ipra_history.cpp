// The history of an IPRA told from the audit trail: rows written straight into the trail,
// read back as the lines the reviewer sees, newest first.
#include "data/dm.h"
#include "harness/test_database.h"
#include "records/ipra_history.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

// Checks that rows of the audit trail turn into the right lines of an IPRA's history. Each test
// writes rows with audit(), which takes the old and new state of a row as JSON text, then calls
// LoadIpraHistory for one programme id and compares the whole list, so a missing, extra or
// misplaced line fails it. The tests share one database and leave their trail rows in it; what
// keeps them apart is the prgid inside the JSON, 7, 11 or 12. No programme is stored, only the
// trail and two dictionary rows that supply names.
class TestIpraHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed first even when cleanupTestCase() has not run.
    std::unique_ptr<Tdm> dm_;

    // One audit row; old and new are jsonb texts or NULL.
    void audit(const QString& at, const QString& login, const QString& table, const QString& op,
               const QString& old, const QString& now) {
        // Empty text becomes a bare SQL NULL: an INSERT passes {} as the old state and a DELETE
        // passes {} as the new one. Other text is put between quotes as it stands, so it must hold
        // no apostrophe.
        auto json = [](const QString& j) { return j.isEmpty() ? u"NULL"_qs : u"'%1'"_qs.arg(j); };
        // One arg() call fills all six places in a single pass, so a percent sign with a digit
        // inside a JSON text would not be taken for a place. The row_id is 1 in every row, which
        // leaves the prgid in the JSON as the one thing that ties a row to its IPRA.
        db_->exec(
            u"insert into k_audit (at, db_user, login, tbl, row_id, op, old, new) values "
            "('%1', 'korvel_app', %2, '%3', 1, '%4', %5, %6)"_qs.arg(
                at, login.isEmpty() ? u"NULL"_qs : u"'%1'"_qs.arg(login), table, op, json(old),
                json(now)));
    }
    // Keeps the order of the lines, so one comparison checks wording and sequence together.
    static QStringList texts(const QList<HistoryLine>& lines) {
        QStringList out;
        for (const HistoryLine& l : lines)
            out << l.text();
        return out;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        // Needs the settings of the database made in the step before.
        dm_ = std::make_unique<Tdm>(db_->settings());
        // Event 22 below has an empty name and dicid 4, so «Путёвка» in its lines can come only
        // from this row.
        db_->exec(u"insert into rhb_dic (id, name, shname) values (4, 'Путёвка', 'П')"_qs);
    }
    void cleanupTestCase() {
        // The data module goes before the database whose settings it was given.
        dm_.reset();
        db_.reset();
    }

    // Programme 7 gets fifteen trail rows: twelve give one line each, and the last three must give
    // none.
    void theRoadOfOneIpra() {
        // The first state of the row: no responsible organisation yet. The later states are made
        // from this text by replace(), which changes nothing when the sought text is absent, so
        // spacing and key order here must match the search strings below.
        const QString mo0 =
            u"{\"id\": 3, \"prgid\": 7, \"send_mo\": \"ГБ 1\", \"enddt\": "
            "\"2030-01-01\", \"resp_mo\": null, \"resp_mo_id\": null, \"udt\": "
            "\"2026-03-01T10:00:00\"}"_qs;
        // Null to «Альфа» is a first assignment, told as «Назначена»; the step to mo2 replaces one
        // organisation by another and is told as «изменена», with the former name in brackets.
        const QString mo1 = QString(mo0)
                                .replace(u"\"resp_mo\": null, \"resp_mo_id\": null"_qs,
                                         u"\"resp_mo\": \"Альфа\", \"resp_mo_id\": 5"_qs)
                                .replace(u"10:00:00"_qs, u"11:00:00"_qs);
        const QString mo2 =
            QString(mo1)
                .replace(u"\"Альфа\", \"resp_mo_id\": 5"_qs, u"\"Бета\", \"resp_mo_id\": 6"_qs)
                .replace(u"11:00:00"_qs, u"15:00:00"_qs);
        // Only udt differs from mo2. For k_ipra_mo such an update is told as a repeated import.
        const QString mo3 = QString(mo2).replace(u"15:00:00"_qs, u"15:10:00"_qs);
        // The event's state decides the wording: 0 is recorded, 2 closed and sent, 1 returned, 3
        // accepted. The places are filled one call after another, so a name must not contain a
        // place mark such as %3.
        auto event = [](int id, const QString& name, int dicid, int state) {
            return u"{\"id\": %1, \"prgid\": 7, \"typeid\": 99, \"name\": \"%2\", \"dicid\": "
                   "%3, \"state\": %4}"_qs.arg(id)
                       .arg(name)
                       .arg(dicid)
                       .arg(state);
        };
        audit(u"2026-03-01 10:00:00"_qs, u"REVIEW"_qs, u"k_ipra_mo"_qs, u"INSERT"_qs, {}, mo0);
        audit(u"2026-03-01 11:00:00"_qs, u"DISTR"_qs, u"k_ipra_mo"_qs, u"UPDATE"_qs, mo0, mo1);
        audit(u"2026-03-02 12:00:00"_qs, u"MO"_qs, u"k_evdt"_qs, u"INSERT"_qs, {},
              event(21, u"Беседа"_qs, 0, 0));
        // State 0 to 2 is the first sending; after the return below, 1 to 2 must give the same
        // words, so the line depends on the new state and not on the one before.
        audit(u"2026-03-02 12:30:00"_qs, u"MO"_qs, u"k_evdt"_qs, u"UPDATE"_qs,
              event(21, u"Беседа"_qs, 0, 0), event(21, u"Беседа"_qs, 0, 2));
        audit(u"2026-03-03 13:00:00"_qs, u"REVIEW"_qs, u"k_evdt"_qs, u"UPDATE"_qs,
              event(21, u"Беседа"_qs, 0, 2), event(21, u"Беседа"_qs, 0, 1));
        audit(u"2026-03-03 13:30:00"_qs, u"MO"_qs, u"k_evdt"_qs, u"UPDATE"_qs,
              event(21, u"Беседа"_qs, 0, 1), event(21, u"Беседа"_qs, 0, 2));
        audit(u"2026-03-04 14:00:00"_qs, u"REVIEW"_qs, u"k_evdt"_qs, u"UPDATE"_qs,
              event(21, u"Беседа"_qs, 0, 2), event(21, u"Беседа"_qs, 0, 3));
        audit(u"2026-03-04 14:10:00"_qs, u"MO"_qs, u"k_evdt"_qs, u"INSERT"_qs, {},
              event(22, QString(), 4, 0));
        // The new state is NULL here, so the programme id and the dictionary number have to be
        // read from the old one.
        audit(u"2026-03-04 14:20:00"_qs, u"MO"_qs, u"k_evdt"_qs, u"DELETE"_qs,
              event(22, QString(), 4, 0), {});
        audit(u"2026-03-05 15:00:00"_qs, u"ADMIN"_qs, u"k_ipra_mo"_qs, u"UPDATE"_qs, mo1, mo2);
        // A re-import signed in as no login: the account is named instead.
        audit(u"2026-03-05 15:10:00"_qs, QString(), u"k_ipra_mo"_qs, u"UPDATE"_qs, mo2, mo3);
        // The report to the bureau marked as sent.
        audit(u"2026-03-05 15:20:00"_qs, u"REVIEW"_qs, u"k_bureau_sent"_qs, u"UPDATE"_qs,
              u"{\"prgid\": 7, \"version\": 3, \"sent_version\": null}"_qs,
              u"{\"prgid\": 7, \"version\": 3, \"sent_version\": 3}"_qs);
        // Not of this IPRA's history: another IPRA, another table, an update of nothing.
        audit(
            u"2026-03-05 16:00:00"_qs, u"MO"_qs, u"k_evdt"_qs, u"INSERT"_qs, {},
            QString(event(30, u"Чужое"_qs, 0, 0)).replace(u"\"prgid\": 7"_qs, u"\"prgid\": 8"_qs));
        // This row has no prgid. Its id 5 equals the resp_mo_id in mo1, and that must not draw it
        // into the history.
        audit(u"2026-03-05 16:10:00"_qs, u"ADMIN"_qs, u"rhb_exc"_qs, u"UPDATE"_qs,
              u"{\"id\": 5, \"name\": \"Альфа\"}"_qs, u"{\"id\": 5, \"name\": \"Альфа 2\"}"_qs);
        // Old and new are the same to the last character, udt included, which sets this row apart
        // from the repeated import of mo2 to mo3.
        audit(u"2026-03-05 16:20:00"_qs, u"ADMIN"_qs, u"k_ipra_mo"_qs, u"UPDATE"_qs, mo3, mo3);

        // The assignment line still says «Альфа», the name held in the trail row of that moment.
        QCOMPARE(texts(LoadIpraHistory(7)),
                 (QStringList{
                     u"05.03.2026 15:20:00 REVIEW: Сведения отправлены в бюро"_qs,
                     u"05.03.2026 15:10:00 korvel_app: ИПРА загружена повторно"_qs,
                     u"05.03.2026 15:00:00 ADMIN: Ответственная организация изменена: Бета (была "
                     "Альфа)"_qs,
                     u"04.03.2026 14:20:00 MO: Мероприятие «Путёвка» удалено"_qs,
                     u"04.03.2026 14:10:00 MO: Мероприятие «Путёвка» записано"_qs,
                     u"04.03.2026 14:00:00 REVIEW: Мероприятие «Беседа» принято"_qs,
                     u"03.03.2026 13:30:00 MO: Мероприятие «Беседа» закрыто и отправлено"_qs,
                     u"03.03.2026 13:00:00 REVIEW: Мероприятие «Беседа» возвращено"_qs,
                     u"02.03.2026 12:30:00 MO: Мероприятие «Беседа» закрыто и отправлено"_qs,
                     u"02.03.2026 12:00:00 MO: Мероприятие «Беседа» записано"_qs,
                     u"01.03.2026 11:00:00 DISTR: Назначена ответственная организация: Альфа"_qs,
                     u"01.03.2026 10:00:00 REVIEW: ИПРА загружена, направившая организация: ГБ "
                     "1"_qs}));
        // The loader has to leave the data module's query closed when it returns.
        QVERIFY(!dm_->adoqIpraHistory.isOpen());
        // An id without trail rows gives an empty list, not an error.
        QVERIFY(LoadIpraHistory(9).isEmpty());
    }

    // Closures in «История»: closed without execution with its reason and comment, by an
    // accepted refusal, and reopened.
    void closuresAndReopenings() {
        // A closure with a reason: the line takes its words from reason_id 2 and adds the note in
        // brackets.
        const QString closed =
            u"{\"prgid\": 11, \"reason_id\": 2, \"result_id\": null, \"dt\": \"2026-04-01\", "
            "\"note\": \"в Москву\"}"_qs;
        // A closure by a result instead of a reason: reason_id is null and result_id is set, which
        // selects the refusal wording. The empty note adds no brackets.
        const QString refused =
            u"{\"prgid\": 11, \"reason_id\": null, \"result_id\": 40, \"dt\": "
            "\"2026-05-02\", \"note\": \"\"}"_qs;
        audit(u"2026-04-01 09:00:00"_qs, u"REVIEW"_qs, u"k_ipra_close"_qs, u"INSERT"_qs, {},
              closed);
        // Reopening is the deletion of the closure row; its line repeats neither the reason nor
        // the date.
        audit(u"2026-04-02 09:00:00"_qs, u"ADMIN"_qs, u"k_ipra_close"_qs, u"DELETE"_qs, closed, {});
        audit(u"2026-05-03 09:00:00"_qs, u"REVIEW"_qs, u"k_ipra_close"_qs, u"INSERT"_qs, {},
              refused);
        // Two dates meet in the newest line: 03.05.2026 is when the trail row was written,
        // 02.05.2026 is the dt of the closure itself.
        QCOMPARE(texts(LoadIpraHistory(11)),
                 (QStringList{u"03.05.2026 09:00:00 REVIEW: ИПРА закрыта 02.05.2026: принят отказ "
                              "от реализации ИПРА в целом"_qs,
                              u"02.04.2026 09:00:00 ADMIN: ИПРА открыта вновь"_qs,
                              u"01.04.2026 09:00:00 REVIEW: ИПРА закрыта 01.04.2026: Выезд за "
                              "пределы региона (в Москву)"_qs}));
    }

    // The results of the groups and the outcome in «История»: entered, sent, returned with
    // the reason, accepted; an update that only stamped the row again is not told.
    void resultsAndTheOutcome() {
        // The row is overwritten if id 1 is already there, so the expected «Не обратился» holds
        // either way.
        db_->exec(
            u"insert into k_result_reason (id, name) values (1, 'Не обратился') on "
            "conflict (id) do update set name = excluded.name"_qs);
        // Done and reason_id exclude each other: a done result has a null reason, one not done has
        // reason 1. The first arg() fills %1 and %2 together, the next two fill %3 and %4.
        auto result = [](int state, bool done, const QString& udt) {
            return u"{\"id\": 50, \"prgid\": 12, \"typeid\": 3, \"done\": %1, "
                   "\"reason_id\": %2, \"dt\": \"2026-06-01\", \"note\": \"\", "
                   "\"state\": %3, \"udt\": \"%4\"}"_qs
                       .arg(done ? u"true"_qs : u"false"_qs, done ? u"null"_qs : u"1"_qs)
                       .arg(state)
                       .arg(udt);
        };
        auto outcome = [](int state) {
            return u"{\"id\": 60, \"prgid\": 12, \"recover\": \"частичное\", \"compens\": "
                   "\"отсутствуют\", \"note\": \"\", \"state\": %1}"_qs.arg(state);
        };
        const QString r0 = result(0, false, u"2026-06-01T10:00:00"_qs);
        const QString r2 = result(2, false, u"2026-06-01T11:00:00"_qs);
        const QString r1 = result(1, false, u"2026-06-02T10:00:00"_qs);
        // Same as r1 but for udt, five minutes later. Unlike in k_ipra_mo, this must give no line.
        const QString r1b = result(1, false, u"2026-06-02T10:05:00"_qs);
        audit(u"2026-06-01 10:00:00"_qs, u"MO"_qs, u"k_group_result"_qs, u"INSERT"_qs, {}, r0);
        audit(u"2026-06-01 11:00:00"_qs, u"MO"_qs, u"k_group_result"_qs, u"UPDATE"_qs, r0, r2);
        audit(u"2026-06-02 10:00:00"_qs, u"REVIEW"_qs, u"k_group_result"_qs, u"UPDATE"_qs, r2, r1);
        // Has the same moment as the update before it, so only the order of insertion separates
        // the two. Typeid 3 makes it the reason for returning a group's result.
        audit(u"2026-06-02 10:00:00"_qs, u"REVIEW"_qs, u"k_return"_qs, u"INSERT"_qs, {},
              u"{\"prgid\": 12, \"typeid\": 3, \"evid\": null, \"reason\": \"Нет даты\"}"_qs);
        audit(u"2026-06-02 10:05:00"_qs, u"MO"_qs, u"k_group_result"_qs, u"UPDATE"_qs, r1, r1b);
        audit(u"2026-06-03 10:00:00"_qs, u"MO"_qs, u"k_outcome"_qs, u"INSERT"_qs, {}, outcome(2));
        audit(u"2026-06-04 10:00:00"_qs, u"REVIEW"_qs, u"k_outcome"_qs, u"UPDATE"_qs, outcome(2),
              outcome(1));
        // Typeid 0 stands for the outcome of the whole IPRA, so the line names no group.
        audit(u"2026-06-04 10:00:00"_qs, u"REVIEW"_qs, u"k_return"_qs, u"INSERT"_qs, {},
              u"{\"prgid\": 12, \"typeid\": 0, \"evid\": null, \"reason\": \"Не тот итог\"}"_qs);
        // Goes from returned straight to accepted, and from not done to done: the line is built
        // from the new state alone.
        audit(u"2026-06-05 10:00:00"_qs, u"REVIEW"_qs, u"k_group_result"_qs, u"UPDATE"_qs, r1b,
              result(3, true, u"2026-06-05T10:00:00"_qs));
        const QStringList lines = texts(LoadIpraHistory(12));
        // Eight lines for nine trail rows; the one at 10:05 on 2 June is left out.
        const QStringList expected{
            u"05.06.2026 10:00:00 REVIEW: Результат по группе «Реконструктивная хирургия» "
            "принят: Выполнено"_qs,
            u"04.06.2026 10:00:00 REVIEW: Причина возврата итога ИПРА: Не тот итог"_qs,
            u"04.06.2026 10:00:00 REVIEW: Итог ИПРА возвращён: восстановление — частичное, "
            "компенсация — положительные результаты отсутствуют"_qs,
            u"03.06.2026 10:00:00 MO: Итог ИПРА отправлен на проверку: восстановление — "
            "частичное, компенсация — положительные результаты отсутствуют"_qs,
            u"02.06.2026 10:00:00 REVIEW: Причина возврата результата по группе "
            "«Реконструктивная хирургия»: Нет даты"_qs,
            u"02.06.2026 10:00:00 REVIEW: Результат по группе «Реконструктивная хирургия» "
            "возвращён: не выполнено: Не обратился"_qs,
            u"01.06.2026 11:00:00 MO: Результат по группе «Реконструктивная хирургия» "
            "отправлен на проверку: не выполнено: Не обратился"_qs,
            u"01.06.2026 10:00:00 MO: Результат по группе «Реконструктивная хирургия» "
            "записан: не выполнено: Не обратился"_qs};
        // Two rows of one moment come newest id first.
        QCOMPARE(lines, expected);
    }
};

// Runs the slots without a GUI application. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIpraHistory)
#include "test_ipra_history.moc"
