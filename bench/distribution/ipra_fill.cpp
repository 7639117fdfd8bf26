/*
 * Builds one SQL script whose statements feed each other, so their order matters: prg rows come
 * first, k_ipra_mo and k_person are derived from prg, documents and addresses from k_person, and
 * events from the k_ipra_mo rows that have an owner. Values are computed from row numbers and ids,
 * not drawn at random. ANALYZE comes last so that the planner knows the new rows.
 */
#include "distribution/ipra_fill.h"

#include "common/fill_names.h"

namespace korvel::bench {

// The row number i is a 32-bit integer, so i * 7919 limits count to 271181; the product with
// 104729 would overflow from i = 20506 and is therefore widened to bigint. For i = 1 the snils is
// 729-907-031 01 and prgdt is 2017-01-01 plus 1319 days; the snils repeats every 1000 rows. An id
// of 12 is divisible by 3, so it looks for owner 1 + 12 % 9 = 4, and its event takes array element
// 1 + (12 / 3) % 4 = 1, state 1.
QString ipraFillSql(int count) {
    // The replace call binds tighter than +, so {count} is filled in only within the literal
    // below, not in the text of FillNamesSql.
    return FillNamesSql() +
           uR"SQL(
INSERT INTO prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, oivid, docnum,
                 docdt, prg, prgnum, prgdt, mseid, udt)
SELECT 1, 44, d.prgdt + (i % 9), d.snils, n.lname[1 + i % 20], n.fname[1 + (i / 20) % 12],
       n.sname[1 + (i / 7) % 10], date '1935-01-01' + (i * 3571) % 30000, 1 + i % 2, 1,
       (1000 + i % 9000)::text || '.44.44/' || extract(year FROM d.prgdt)::int,
       d.prgdt - (i % 5), 1,
       (100 + i % 900)::text || '.44.44/' || extract(year FROM d.prgdt)::int || '/' || i,
       d.prgdt, md5('korvel-bench-' || i)::uuid::text,
       d.prgdt + time '09:00' + (i % 480) * interval '1 minute'
FROM generate_series(1, {count}) i
CROSS JOIN fill_names n
CROSS JOIN LATERAL (SELECT date '2017-01-01' + (i * 7919) % 3300 AS prgdt,
    lpad(((i::bigint * 104729) % 1000)::text, 3, '0') || '-' ||
    lpad(((i * 7907) % 1000)::text, 3, '0') || '-' ||
    lpad(((i * 31) % 1000)::text, 3, '0') || ' ' || lpad((i % 100)::text, 2, '0') AS snils) d;

INSERT INTO k_ipra_mo (prgid, send_mo, enddt, udt, resp_mo, resp_mo_id)
SELECT p.id, n.sender[1 + p.id % 10],
       CASE WHEN p.id % 5 = 0 THEN date '0001-01-01'
            ELSE current_date + ((p.id * 37) % 1460 - 730) END,
       p.udt,
       CASE WHEN p.id % 3 = 0 THEN e.name END,
       CASE WHEN p.id % 3 = 0 THEN e.id END
FROM prg p
CROSS JOIN fill_names n
LEFT JOIN rhb_exc e ON e.id = 1 + p.id % 9
WHERE NOT EXISTS (SELECT 1 FROM k_ipra_mo m WHERE m.prgid = p.id);

INSERT INTO k_person (prgid, snils, lname, fname, sname, bdate, ptype, docid, addrid)
SELECT id, snils, lname, fname, sname, bdate, 0, 0, 0 FROM prg
ON CONFLICT (prgid, ptype) DO NOTHING;

INSERT INTO k_doc (pid, title, series, numb, issuer, issuedt)
SELECT k.id, 'Паспорт гражданина РФ', lpad((3400 + k.id % 99)::text, 4, '0'),
       lpad(((k.id * 7919) % 1000000)::text, 6, '0'),
       'УМВД России по Костромской области', date '2005-01-01' + k.id % 5000
FROM k_person k
WHERE NOT EXISTS (SELECT 1 FROM k_doc d WHERE d.pid = k.id);

INSERT INTO k_address (pid, afull, atype, place, street, house, appart, phone)
SELECT k.id,
       '156000, Костромская обл., ' || n.place[1 + k.id % 6] || ', ' ||
           n.street[1 + k.id % 8] || ', д. ' || (1 + k.id % 120) || ', кв. ' || (1 + k.id % 90),
       t.atype, n.place[1 + k.id % 6], n.street[1 + k.id % 8], (1 + k.id % 120)::text,
       (1 + k.id % 90)::text, '+7 (4942) ' || lpad(((k.id * 7) % 1000000)::text, 6, '0')
FROM k_person k
CROSS JOIN fill_names n
CROSS JOIN (VALUES (1), (5)) t (atype)
ON CONFLICT (pid, atype) DO NOTHING;

-- Events on the distributed IPRAs: the states come out returned, sent,
-- accepted and being recorded in turn.
INSERT INTO k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, note, dt, state,
                    dicid)
SELECT m.prgid, 2, 1, '', m.resp_mo_id, '', 1, '', '', current_date - m.prgid % 300,
       (array[1, 2, 3, 0])[1 + (m.prgid / 3) % 4], 1
FROM k_ipra_mo m
WHERE m.resp_mo_id IS NOT NULL;

DROP TABLE fill_names;
ANALYZE;
)SQL"_qs.replace(u"{count}"_qs, QString::number(count));
}

}  // namespace korvel::bench
