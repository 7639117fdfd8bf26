#include "reports/report_fill.h"

namespace korvel::bench {

QString reportFillSql(int ipras, int events) {
    // The fill is generated data, not users' work: the row triggers (audit trail, column
    // guards, change stamps) and the foreign-key checks stay off while it is written, else
    // they take many times the time of the rows themselves. The summary's figures and the
    // organisation kept on prg, which those triggers keep, are then made once for all.
    return uR"SQL(
SET session_replication_role = replica;

INSERT INTO prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, oivid, docnum, docdt,
                 prg, prgnum, prgdt, mseid)
SELECT 1, 44, d, lpad((i % 1000)::text, 3, '0') || '-' || lpad((i % 997)::text, 3, '0') || '-' ||
       lpad((i % 991)::text, 3, '0') || ' ' || lpad((i % 100)::text, 2, '0'),
       (array['Иванов','Петров','Смирнов','Кузнецов','Соколов'])[1 + i % 5],
       (array['Александр','Сергей','Владимир','Андрей'])[1 + i % 4],
       (array['Александрович','Сергеевич','Иванович'])[1 + i % 3],
       date '1940-01-01' + int4((i * 3571) % 25000), 1 + i % 2, 1, 'П-' || i, d, 1,
       (100 + i % 900)::text || '.44.44/' || i, d, md5('report-bench-' || i)
FROM generate_series(1::bigint, {ipras}) i
CROSS JOIN LATERAL (SELECT date '2019-01-01' + int4((i * 7919) % 2900) AS d) x;

INSERT INTO k_ipra_mo (prgid, send_mo, enddt, resp_mo, resp_mo_id)
SELECT p.id, 'Отправитель', CASE WHEN p.id % 5 = 0 THEN date '0001-01-01'
                                 ELSE current_date + ((p.id * 37) % 1460 - 730) END,
       e.name, e.id
FROM prg p
LEFT JOIN rhb_exc e ON e.id = 1 + p.id % 9 AND p.id % 10 <> 0;

INSERT INTO k_ipra_evnt (prgid, typeid, need, pfrom, pto)
SELECT p.id, t.typeid, true, p.prgdt, p.prgdt + 365
FROM prg p
JOIN (VALUES (2, 0), (3, 1), (4, 2), (99, 3)) t (typeid, k) ON (p.id + t.k) % 4 <> 0
     AND (t.typeid <> 99 OR p.id % 2 = 0);

INSERT INTO k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, note, dt, state,
                    dicid)
SELECT g.prgid, g.typeid, 0, '', 2, '', 1 + (g.prgid + n) % 8, '', '',
       current_date - (g.prgid + n) % 300, (g.prgid / 3 + n) % 4, 1
FROM k_ipra_evnt g
CROSS JOIN generate_series(0, 2) n
WHERE (g.prgid * 7 + g.typeid + n) % 100 < {share};

RESET session_replication_role;

-- The responsible organisation kept on prg for level 0's reading, which those triggers keep.
UPDATE prg p SET resp_mo_id = m.resp_mo_id
FROM k_ipra_mo m
WHERE m.prgid = p.id AND m.resp_mo_id IS NOT NULL;

SELECT korvel_tally_rebuild();

ANALYZE;
)SQL"_qs.replace(u"{ipras}"_qs, QString::number(ipras))
        // Each IPRA has about 2.75 groups, three chances each: the share in a hundred that
        // gives the events asked for.
        .replace(u"{share}"_qs,
                 QString::number(qBound(1, int(100.0 * events / (ipras * 2.75 * 3)), 100)));
}

}  // namespace korvel::bench
