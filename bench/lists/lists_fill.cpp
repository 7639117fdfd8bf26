/*
 * Builds one SQL script that fills the tables behind the lists, with values worked out from row
 * numbers and ids rather than drawn at random. The inserts feed one another: prg gives the rows
 * for k_ipra_mo and k_person, k_person those for k_doc and k_address, and k_ipra_mo those for
 * k_evdt, so their order matters. Four row triggers are off meanwhile, and the last block switches
 * them on again and has the tallies rebuilt, so the script must run to its end. The text of
 * FillNamesSql stands before the first insert because the selects read fill_names, which is
 * dropped once the rows are in.
 */
#include "lists/lists_fill.h"

#include "common/fill_names.h"

namespace korvel::bench {

// The two replace calls bind to the second literal only, so the text from FillNamesSql is not
// searched for {count} or {events}. Row numbers 1 and 2 both give (i + 1) / 2 = 1 and so share the
// SNILS 000-007-919 01; 3 and 4 share the next. An id divisible by 3 is matched with organisation
// 1 + (id / 3) % 9, so id 3 goes to 2 and id 27 to 1. Every fifth id ends on 0001-01-01, the
// others from 730 days before today to 729 after.
QString listsFillSql(int ipras, int eventsPerIpra) {
    return uR"SQL(
-- The audit trail is no part of what the lists read; writing it row by row
-- (the signed-in login looked up for each) would make the fill take an hour.
ALTER TABLE k_ipra_mo DISABLE TRIGGER k_ipra_mo_audit;
ALTER TABLE k_evdt DISABLE TRIGGER k_evdt_audit;
-- Nor are the summary's figures (k_ipra_tally), whose row triggers would work each IPRA
-- out anew for every row written; they are counted once at the end. (The place of both
-- kept tables follows k_ipra_mo by one statement trigger, set-wise for a fill.)
ALTER TABLE prg DISABLE TRIGGER prg_tally;
ALTER TABLE k_evdt DISABLE TRIGGER k_evdt_tally;
)SQL"_qs + FillNamesSql() +
           uR"SQL(

INSERT INTO prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, oivid, docnum,
                 docdt, prg, prgnum, prgdt, mseid, udt)
SELECT 1, 44, d.prgdt + (i % 9), d.snils, n.lname[1 + i % 20] || (array['','а','ский','ин','ович','енко','ов','ук','як','ец'])[1 + (i / 240) % 10] || (array['','о','е','и','у'])[1 + (i / 2400) % 5], n.fname[1 + (i / 20) % 12],
       n.sname[1 + (i / 7) % 10], date '1935-01-01' + ((i::bigint * 3571) % 30000)::int, 1 + i % 2, 1,
       (1000 + i % 9000)::text || '.44.44/' || extract(year FROM d.prgdt)::int,
       d.prgdt - (i % 5), 1,
       (100 + i % 900)::text || '.44.44/' || extract(year FROM d.prgdt)::int || '/' || (i % 99999),
       d.prgdt, md5('korvel-bench-' || i)::uuid::text,
       d.prgdt + time '09:00' + (i % 480) * interval '1 minute'
FROM generate_series(1, {count}) i
CROSS JOIN fill_names n
-- A person has one IPRA or a few: here each SNILS belongs to two, ids i and i + 1.
CROSS JOIN LATERAL (SELECT date '2017-01-01' + ((i::bigint * 7919) % 3300)::int AS prgdt,
    lpad(((((i + 1) / 2)::bigint * 7919) % 1000000000)::text, 9, '0') AS nine,
    lpad((((i + 1) / 2) % 100)::text, 2, '0') AS check_digits) s
CROSS JOIN LATERAL (SELECT s.prgdt,
    substr(s.nine, 1, 3) || '-' || substr(s.nine, 4, 3) || '-' || substr(s.nine, 7, 3) || ' ' ||
        s.check_digits AS snils) d;

INSERT INTO k_ipra_mo (prgid, send_mo, enddt, udt, resp_mo, resp_mo_id)
SELECT p.id, n.sender[1 + p.id % 10],
       CASE WHEN p.id % 5 = 0 THEN date '0001-01-01'
            ELSE current_date + ((p.id::bigint * 37) % 1460 - 730)::int END,
       p.udt,
       CASE WHEN p.id % 3 = 0 THEN e.name END,
       CASE WHEN p.id % 3 = 0 THEN e.id END
FROM prg p
CROSS JOIN fill_names n
-- Every organisation gets a share, the MO login's (2) among them.
LEFT JOIN rhb_exc e ON e.id = 1 + (p.id / 3) % 9
;

INSERT INTO k_person (prgid, snils, lname, fname, sname, bdate, ptype, docid, addrid)
SELECT id, snils, lname, fname, sname, bdate, 0, 0, 0 FROM prg
;

INSERT INTO k_doc (pid, title, series, numb, issuer, issuedt)
SELECT k.id, 'Паспорт гражданина РФ', lpad((3400 + k.id % 99)::text, 4, '0'),
       lpad(((k.id::bigint * 7919) % 1000000)::text, 6, '0'),
       'УМВД России по Костромской области', date '2005-01-01' + k.id % 5000
FROM k_person k
;

INSERT INTO k_address (pid, afull, atype, place, street, house, appart, phone)
SELECT k.id,
       '156000, Костромская обл., ' || n.place[1 + k.id % 6] || ', ' ||
           n.street[1 + k.id % 8] || ', д. ' || (1 + k.id % 120) || ', кв. ' || (1 + k.id % 90),
       t.atype, n.place[1 + k.id % 6], n.street[1 + k.id % 8], (1 + k.id % 120)::text,
       (1 + k.id % 90)::text, '+7 (4942) ' || lpad(((k.id * 7) % 1000000)::text, 6, '0')
FROM k_person k
CROSS JOIN fill_names n
CROSS JOIN (VALUES (1), (5)) t (atype)
;

-- Events on the distributed IPRAs: the states come out returned, sent,
-- accepted and being recorded in turn.
INSERT INTO k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, note, dt, state,
                    dicid)
SELECT m.prgid, 2, 1, '', m.resp_mo_id, '', 1, '', '', current_date - m.prgid % 300,
       (array[1, 2, 3, 0])[1 + (m.prgid / 3) % 4], 1
FROM k_ipra_mo m CROSS JOIN generate_series(1, {events}) g;

DROP TABLE fill_names;
ALTER TABLE k_ipra_mo ENABLE TRIGGER k_ipra_mo_audit;
ALTER TABLE k_evdt ENABLE TRIGGER k_evdt_audit;
ALTER TABLE prg ENABLE TRIGGER prg_tally;
ALTER TABLE k_evdt ENABLE TRIGGER k_evdt_tally;
SELECT korvel_tally_rebuild();
ANALYZE;
)SQL"_qs.replace(u"{count}"_qs, QString::number(ipras))
               .replace(u"{events}"_qs, QString::number(eventsPerIpra));
}

}  // namespace korvel::bench
