#include "reports/bureau_fill.h"

namespace korvel::bench {

QString bureauFillSql(int ready) {
    // As the report fill: generated data, the row triggers and foreign-key checks off while
    // it is written. Every group of the first IPRAs gets an accepted result («Выполнено»
    // where it has an accepted event, else one of the reasons) and every such IPRA an
    // accepted outcome, which makes it ready for the bureau.
    return uR"SQL(
SET session_replication_role = replica;

INSERT INTO k_group_result (prgid, typeid, done, reason_id, dt, note, state)
SELECT g.prgid, g.typeid, a.accepted, CASE WHEN a.accepted THEN NULL ELSE 1 + g.prgid % 4 END,
       g.pfrom + 200, CASE WHEN g.prgid % 3 = 0 THEN 'Комментарий к результату ' || g.prgid
                           ELSE '' END, 3
FROM k_ipra_evnt g
CROSS JOIN LATERAL (SELECT EXISTS (SELECT 1 FROM k_evdt e WHERE e.prgid = g.prgid
                                   AND e.typeid = g.typeid AND e.state = 3) AS accepted) a
WHERE g.need AND g.prgid <= {ready};

INSERT INTO k_outcome (prgid, recover, compens, note, state)
SELECT p.id, (array['полное','частичное','отсутствуют'])[1 + p.id % 3],
       (array['полное','частичное','отсутствуют'])[1 + p.id % 2], 'Итог ' || p.id, 3
FROM prg p WHERE p.id <= {ready};

UPDATE k_ipra_mo m SET recover = o.recover, compens = o.compens
FROM k_outcome o WHERE o.prgid = m.prgid;

RESET session_replication_role;

INSERT INTO k_vars (name, val) VALUES ('BureauSignerName', 'Петров Пётр Петрович'),
    ('BureauSignerPosition', 'Начальник отдела организации медицинской помощи')
ON CONFLICT (name) DO UPDATE SET val = excluded.val;

ANALYZE k_group_result;
ANALYZE k_outcome;
)SQL"_qs.replace(u"{ready}"_qs, QString::number(ready));
}

}  // namespace korvel::bench
