-- Rows for a database made by legacy_schema.sql, as years of work leave them:
-- :ipras IPRAs (owner, every fifth with a representative, addresses, documents,
-- two or three groups, a sender and mostly a responsible organisation) with four
-- recorded events each, in every state; clear-text logins of every level; and
-- what such a database may hold that the old program let pass and that can be
-- kept as it is. The logins end in :'suffix' (roles are shared by a server).
--
--   psql -v ipras=300 -v suffix=_T1 -f legacy_rows.sql
-- Every value follows from the row number, so two databases made alike are equal.

INSERT INTO rhb_exc (name, scode, inn, ogrn, udt)
SELECT 'ГБУЗ «Больница № ' || i || '»', 'Б' || i, lpad((7700000000 + i)::text, 10, '0'),
       (1027700000000 + i)::text, timestamp '2019-01-01 08:00' + i * interval '1 day'
FROM generate_series(1, 20) i;

INSERT INTO prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, oivid, docnum,
                 docdt, prg, prgnum, prgdt, mseid, udt)
SELECT 1, 44, date '2018-01-01' + i % 1500,
       lpad((i::bigint * 7919 % 1000000000)::text, 9, '0') || lpad((i % 100)::text, 2, '0'),
       (ARRAY['Иванов', 'Петрова', 'Сидоренко', 'Ёлкина', 'Кузнецов'])[1 + i % 5] || i,
       (ARRAY['Иван', 'Мария', 'Пётр', 'Анна'])[1 + i % 4],
       CASE WHEN i % 97 = 0 THEN NULL ELSE (ARRAY['Иванович', 'Петровна', 'Сергеевич'])[1 + i % 3] END,
       date '1950-01-01' + i * 37 % 20000, 1 + i % 2, 1, (i % 900) || '.44.44/' || (2018 + i % 5),
       date '2018-01-01' + i % 1500, 1, (i % 900) || '.44/' || (2018 + i % 5) || '/' || i,
       date '2018-01-10' + i % 1500, md5('ipra ' || i)::uuid::text,
       timestamp '2018-02-01 09:30:15.25' + i * interval '17 minutes'
FROM generate_series(1, :ipras) i;

-- Owners, then representatives of every fifth IPRA.
INSERT INTO k_person (prgid, snils, lname, fname, sname, bdate, ptype, docid, addrid)
SELECT id, snils, lname, fname, sname, bdate, 0, 0, 0 FROM prg ORDER BY id;
INSERT INTO k_person (prgid, snils, lname, fname, sname, bdate, ptype, docid, addrid)
SELECT id, '', 'Представитель' || id, 'Ольга', 'Ивановна', date '1899-12-30', 1, 0, 0
FROM prg WHERE id % 5 = 0 ORDER BY id;

INSERT INTO k_address (pid, afull, atype, place, street, house, appart, phone)
SELECT p.id, 'г. Кострома, ул. Советская, д. ' || p.id % 200 || ', кв. ' || p.id % 90,
       1, 'Кострома', 'Советская', (p.id % 200)::text, (p.id % 90)::text,
       '+7 4942 ' || lpad((p.id % 1000000)::text, 6, '0')
FROM k_person p ORDER BY p.id;
INSERT INTO k_address (pid, afull, atype, place, street, house, appart, phone)
SELECT p.id, 'Костромская обл., д. Ивановское, ' || p.id % 50, 5, 'Ивановское', '',
       (p.id % 50)::text, '', '+7 4942 ' || lpad((p.id % 1000000)::text, 6, '0')
FROM k_person p WHERE p.id % 3 = 0 ORDER BY p.id;

INSERT INTO k_doc (pid, title, series, numb, issuer, issuedt)
SELECT p.id, CASE p.ptype WHEN 0 THEN 'Паспорт гражданина РФ' ELSE 'Доверенность' END,
       lpad((p.id % 10000)::text, 4, '0'), lpad((p.id * 13 % 1000000)::text, 6, '0'),
       'ОУФМС России по Костромской области', date '2005-01-01' + p.id % 5000
FROM k_person p ORDER BY p.id;

-- Medical rehabilitation for every IPRA, one more group by its number; every
-- seventh period without end.
INSERT INTO k_ipra_evnt (prgid, typeid, need, pfrom, pto, execut, udt)
SELECT p.id, g.typeid, p.id % 11 <> 0,
       CASE WHEN p.id % 7 = 0 THEN date '1899-12-30' ELSE p.prgdt END,
       CASE WHEN p.id % 7 = 0 THEN date '0001-01-01' ELSE p.prgdt + 730 END,
       'Исполнитель ' || g.typeid, p.udt
FROM prg p
CROSS JOIN LATERAL (VALUES (2), ((ARRAY[3, 4, 99])[1 + p.id % 3])) g(typeid)
ORDER BY p.id, g.typeid;

-- Every fourth IPRA not distributed yet; every ninth without end.
INSERT INTO k_ipra_mo (prgid, send_mo, enddt, udt, resp_mo, resp_mo_id, recover, compens)
SELECT p.id, 'ОГБУЗ Поликлиника ' || p.id % 10,
       CASE WHEN p.id % 9 = 0 THEN date '0001-01-01' ELSE p.prgdt + 730 END, p.udt,
       CASE WHEN p.id % 4 = 0 THEN NULL ELSE 'ГБУЗ «Больница № ' || 1 + p.id % 20 || '»' END,
       CASE WHEN p.id % 4 = 0 THEN NULL ELSE 1 + p.id % 20 END,
       CASE WHEN p.id % 6 = 0 THEN 'восстановление' END,
       CASE WHEN p.id % 8 = 0 THEN 'компенсация' END
FROM prg p ORDER BY p.id;

-- Sender names: unmatched, accepted unchanged, matched; one matched to an
-- organisation since deleted from the dictionary (kept as it is).
INSERT INTO k_mo_names (rname, tid, tname)
SELECT 'ОГБУЗ Поликлиника ' || i,
       CASE WHEN i < 3 THEN NULL WHEN i < 5 THEN 0 WHEN i = 9 THEN 999 ELSE i END,
       CASE WHEN i < 3 THEN NULL WHEN i < 5 THEN 'ОГБУЗ Поликлиника ' || i
            WHEN i = 9 THEN 'Закрытая поликлиника' ELSE rpad('ГБУЗ «Больница № ' || i || '»', 350) END
FROM generate_series(0, 9) i;

INSERT INTO rhb_evnt (typeid, name)
SELECT t, 'Подвид ' || t || '.' || k FROM unnest(ARRAY[2, 3, 4, 99]) t, generate_series(1, 3) k;
INSERT INTO rhb_res (name, shname)
SELECT 'Результат ' || k, 'Р' || k FROM generate_series(1, 5) k;
INSERT INTO rhb_dic (name, shname)
SELECT 'Мероприятие ' || k, 'М' || k FROM generate_series(1, 12) k;
INSERT INTO k_ev_dic (type, subtype, evnt)
SELECT (ARRAY[2, 3, 4, 99])[1 + k % 4], CASE WHEN k % 2 = 0 THEN 0 ELSE 1 + k % 12 END, k
FROM generate_series(1, 12) k;

-- Four events per IPRA in its groups, states 0 to 3 in turn; typed or chosen names,
-- executors and results; one executor since deleted from the dictionary (kept).
INSERT INTO k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, note, dt,
                    state, dicid)
SELECT p.id, CASE WHEN k < 3 THEN 2 ELSE (ARRAY[3, 4, 99])[1 + p.id % 3] END,
       CASE WHEN k % 2 = 0 THEN 0 ELSE 1 + k END,
       CASE WHEN k = 1 THEN 'Массаж' ELSE '' END,
       CASE WHEN p.id = 1 AND k = 1 THEN 999 WHEN k = 2 THEN 0 ELSE 1 + (p.id + k) % 20 END,
       CASE WHEN k = 2 THEN 'Частный кабинет' ELSE '' END,
       CASE WHEN k = 3 THEN 0 ELSE 1 + k END,
       CASE WHEN k = 3 THEN 'Улучшение' ELSE '' END,
       'прим. ' || k, CASE WHEN k = 0 THEN date '1899-12-30' ELSE p.prgdt + 30 * k END,
       (p.id + k) % 4, CASE WHEN k = 1 THEN 0 ELSE 1 + k END
FROM prg p CROSS JOIN generate_series(0, 3) k
ORDER BY p.id, k;

-- Clear-text passwords, upper case as the login dialog sent them. A login of a level
-- the program has no page for, one whose organisation is not authorised, and a login
-- entered twice alike.
INSERT INTO k_login (login, passw, mo_id, lvl) VALUES
    ('MO1' || :'suffix', 'ПАРОЛЬ1', 1, 0),
    ('MO2' || :'suffix', 'SECRET 2', 2, 0),
    ('DISTR' || :'suffix', 'D1STR', 3, 5),
    ('EXPERT' || :'suffix', 'ЭКСПЕРТ', 4, 8),
    ('ADMIN' || :'suffix', 'ADM!N10', 5, 10),
    ('GUEST' || :'suffix', 'GUEST', 6, 3),
    ('NOORG' || :'suffix', 'NOORG', NULL, 0),
    ('TWICE' || :'suffix', 'TWICE', 7, 0),
    ('TWICE' || :'suffix', 'TWICE', 7, 0);

INSERT INTO k_vars (name, val) VALUES ('AppVer', '0.9.4.0'), ('AlertPeriod', '3');
