-- Some tens of thousands of IPRAs for the plan-shape test: enough rows that the planner
-- prefers an index to reading a table whole, made in a few seconds. Two IPRAs per SNILS,
-- one in twenty without SNILS; two thirds not yet distributed; four events on each
-- distributed IPRA, in every state.
ALTER TABLE k_ipra_mo DISABLE TRIGGER k_ipra_mo_audit;
ALTER TABLE k_evdt DISABLE TRIGGER k_evdt_audit;
ALTER TABLE prg DISABLE TRIGGER prg_tally;
ALTER TABLE k_evdt DISABLE TRIGGER k_evdt_tally;
ALTER TABLE k_ipra_evnt DISABLE TRIGGER k_ipra_evnt_tally_insert;

INSERT INTO prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, oivid, docnum,
                 docdt, prg, prgnum, prgdt, mseid, udt)
SELECT 1, 44, s.prgdt, CASE WHEN i % 20 <> 0 THEN s.snils END,
       (array['Иванов','Петров','Смирнов','Кузнецов','Соколов','Попов','Лебедев','Козлов',
              'Новиков','Морозов'])[1 + i % 10] || (array['','а','ский','ин','енко'])[1 + (i / 10) % 5],
       (array['Александр','Сергей','Владимир','Андрей','Алексей','Дмитрий'])[1 + (i / 50) % 6],
       (array['Иванович','Петрович','Сергеевич','Андреевич'])[1 + (i / 7) % 4],
       date '1935-01-01' + ((i::bigint * 3571) % 30000)::int, 1 + i % 2, 1,
       (1000 + i % 9000)::text || '.44.44/' || extract(year FROM s.prgdt)::int, s.prgdt, 1,
       (100 + i % 900)::text || '.44.44/' || extract(year FROM s.prgdt)::int || '/' || i,
       s.prgdt, md5('korvel-plan-' || i)::uuid::text, s.prgdt + time '09:00'
FROM generate_series(1, {count}) i
CROSS JOIN LATERAL (SELECT date '2017-01-01' + ((i::bigint * 7919) % 3300)::int AS prgdt,
    lpad(((((i + 1) / 2)::bigint * 7919) % 1000000000)::text, 9, '0') AS nine) n
CROSS JOIN LATERAL (SELECT n.prgdt, substr(n.nine, 1, 3) || '-' || substr(n.nine, 4, 3) || '-' ||
    substr(n.nine, 7, 3) || ' ' || lpad((((i + 1) / 2) % 100)::text, 2, '0') AS snils) s;

INSERT INTO k_ipra_mo (prgid, send_mo, enddt, udt, resp_mo, resp_mo_id)
SELECT p.id, 'ГБУЗ ОКБ',
       CASE WHEN p.id % 5 = 0 THEN date '0001-01-01'
            ELSE current_date + ((p.id::bigint * 37) % 1460 - 730)::int END,
       p.udt, e.name, e.id
FROM prg p
LEFT JOIN rhb_exc e ON p.id % 3 = 0 AND e.id = 1 + (p.id / 3) % 9;

INSERT INTO k_ipra_evnt (prgid, typeid, need, pfrom, pto, execut)
SELECT p.id, g.typeid, true, p.prgdt, p.prgdt + 365, 'ГБУЗ ОКБ'
FROM prg p CROSS JOIN (VALUES (2), (3)) g (typeid);

INSERT INTO k_person (prgid, snils, lname, fname, sname, bdate, ptype, docid, addrid)
SELECT id, snils, lname, fname, sname, bdate, 0, 0, 0 FROM prg;

INSERT INTO k_doc (pid, title, series, numb, issuer, issuedt)
SELECT k.id, 'Паспорт гражданина РФ', '3400', lpad((k.id % 1000000)::text, 6, '0'),
       'УМВД России', date '2005-01-01' + k.id % 5000
FROM k_person k;

INSERT INTO k_address (pid, afull, atype, place, street, house, appart, phone)
SELECT k.id, '156000, г. Кострома, ул. Советская, д. 1', t.atype, 'г. Кострома', 'ул. Советская',
       '1', (1 + k.id % 90)::text, ''
FROM k_person k CROSS JOIN (VALUES (1), (5)) t (atype);

INSERT INTO k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, note, dt, state,
                    dicid)
SELECT m.prgid, 2 + g % 2, 1, '', m.resp_mo_id, '', 1, '', '', current_date - m.prgid % 300,
       (array[1, 2, 3, 0])[1 + (m.prgid / 3 + g) % 4], 1
FROM k_ipra_mo m CROSS JOIN generate_series(1, 4) g
WHERE m.resp_mo_id IS NOT NULL;

ALTER TABLE k_ipra_mo ENABLE TRIGGER k_ipra_mo_audit;
ALTER TABLE k_evdt ENABLE TRIGGER k_evdt_audit;
ALTER TABLE prg ENABLE TRIGGER prg_tally;
ALTER TABLE k_evdt ENABLE TRIGGER k_evdt_tally;
ALTER TABLE k_ipra_evnt ENABLE TRIGGER k_ipra_evnt_tally_insert;
SELECT korvel_tally_rebuild();
ANALYZE;
