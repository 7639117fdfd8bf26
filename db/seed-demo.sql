-- korvel demo and test data. Never apply this to a real database.
--
-- Demo logins (the login dialog upper-cases what is typed):
--
--   login   password  level  organisation
--   MO      DEMO0      0     2  ОГБУЗ «Городская больница № 1»
--   DISTR   DEMO5      5     1  ОГБУЗ «Областная клиническая больница»
--   REVIEW  DEMO8      8     7  ОГБУЗ «Областной центр медицинской реабилитации»
--   ADMIN   DEMO10    10     3  ОГБУЗ «Городская поликлиника № 2»
--   NOAUTH  DEMO0      0     none (organisation not authorised)
--
-- Idempotent: rows are keyed by fixed ids (logins by name), so applying it
-- again adds nothing. Requires db/schema.sql.

SET client_min_messages = warning;

INSERT INTO rhb_exc (id, name, scode, inn, ogrn) VALUES
    (1, 'ОГБУЗ «Областная клиническая больница»', 'ОКБ', '4401688127', '1114400340317'),
    (2, 'ОГБУЗ «Городская больница № 1»', 'ГБ № 1', '4401901289', '1054400696558'),
    (3, 'ОГБУЗ «Городская поликлиника № 2»', 'ГП № 2', '4401154929', '1024400819145'),
    (4, 'ОГБУЗ «Нерехтская центральная районная больница»', 'Нерехтская ЦРБ', '4401514057', '1114400177330'),
    (5, 'ОГБУЗ «Шарьинская центральная районная больница»', 'Шарьинская ЦРБ', '4401243008', '1114400055770'),
    (6, 'ОГБУЗ «Галичская окружная больница»', 'Галичская ОБ', '4401982376', '1114400590424'),
    (7, 'ОГБУЗ «Областной центр медицинской реабилитации»', 'ОЦМР', '4401030994', '1054400593610'),
    (8, 'ОГБУЗ «Областной госпиталь для ветеранов войн»', 'ОГВВ', '4401551394', '1024400609716'),
    (9, 'ОГБУЗ «Детская областная больница»', 'ДОБ', '4401220949', '1024400410649'),
    (10, 'Фельдшерско-акушерский пункт д. Петрилово', 'ФАП Петрилово', '4401283040', '1114400418956')
ON CONFLICT (id) DO NOTHING;

-- Event subtypes of the four group types (2, 3, 4, 99).
INSERT INTO rhb_evnt (id, typeid, name) VALUES
    (1, 2, 'Медицинская реабилитация в амбулаторных условиях'),
    (2, 2, 'Медицинская реабилитация в условиях дневного стационара'),
    (3, 2, 'Медицинская реабилитация в стационарных условиях'),
    (4, 2, 'Восстановительная терапия'),
    (5, 3, 'Реконструктивная операция'),
    (6, 3, 'Эндопротезирование'),
    (7, 4, 'Протезирование'),
    (8, 4, 'Ортезирование'),
    (9, 99, 'Санаторно-курортное лечение')
ON CONFLICT (id) DO NOTHING;

INSERT INTO rhb_res (id, name, shname) VALUES
    (1, 'Выполнено в полном объёме', 'Выполнено'),
    (2, 'Выполнено частично', 'Частично'),
    (3, 'Не выполнено: отказ инвалида', 'Отказ'),
    (4, 'Не выполнено: нет медицинских показаний', 'Нет показаний'),
    (5, 'Не выполнено: медицинские противопоказания', 'Противопоказания'),
    (6, 'Не выполнено: инвалид не явился', 'Неявка'),
    (7, 'Не выполнено: смена места жительства', 'Переезд'),
    (8, 'Не выполнено: смерть инвалида', 'Смерть')
ON CONFLICT (id) DO NOTHING;

INSERT INTO rhb_dic (id, name, shname) VALUES
    (1, 'Лечебная физкультура', 'ЛФК'),
    (2, 'Массаж', 'Массаж'),
    (3, 'Физиотерапия', 'ФТЛ'),
    (4, 'Эндопротезирование тазобедренного сустава', 'ЭП ТБС'),
    (5, 'Протез голени', 'Протез голени'),
    (6, 'Путёвка на санаторно-курортное лечение', 'Путёвка')
ON CONFLICT (id) DO NOTHING;

INSERT INTO k_ev_dic (type, subtype, evnt)
SELECT v.type, v.subtype, v.evnt
FROM (VALUES (2, 1, 1), (2, 3, 1), (2, 1, 2), (2, 0, 3), (3, 6, 4), (4, 7, 5), (99, 9, 6))
     AS v (type, subtype, evnt)
WHERE NOT EXISTS (
    SELECT 1 FROM k_ev_dic l
    WHERE l.type = v.type AND l.subtype = v.subtype AND l.evnt = v.evnt
);

-- SCRAM-SHA-256 secrets of the passwords above (what "korvel admin
-- set-password" stores). Rows of older demo databases, which held hashes the
-- server cannot check, get them too.
CREATE TEMPORARY TABLE demo_login (login text, passw text, mo_id integer, lvl integer) ON COMMIT DROP;
INSERT INTO demo_login VALUES
    ('MO', 'SCRAM-SHA-256$4096:6dRYUBy/eaWXxKX6Z1gxwQ==$t5EoG4UyrdOg4sLCT/aRX7RxyWFm8oW6Yl+a/cGzdIM=:NovyU7Nz4CXRKJ6ELn7RytLPMJR7IwdCnBLWcBbGOl0=', 2, 0),
    ('DISTR', 'SCRAM-SHA-256$4096:QsaKpzSlyqaDZpulHsYwOQ==$xspHPUJV10X0N5qyJI4QIxfWX5qxJBtOHqxeFYAXn+A=:Z+LVf5ZlhQbVZPHYDY1p0UZDmf6AOWsVMe7uJ4xm0TM=', 1, 5),
    ('REVIEW', 'SCRAM-SHA-256$4096:fU1MTkdutfSFZp0aofm6Ng==$umhupi+XzJlgTqVxnFARvmEDuYslDLp6wrzguvGMr9A=:hYJn3JPNRxlEcXQh+sEikXLdqqTaKun124Etq1uBVvQ=', 7, 8),
    ('ADMIN', 'SCRAM-SHA-256$4096:XpOW8JTZGZardP73bxmuJw==$E8Vg0+jKo6FqCpWa3YTFm2TxdkNU7ggvXp/2yW+5HdI=:D88UnEj01IUmiVLtH8utL+dqrHwqT8qVVK6X4SYtgZc=', 3, 10),
    ('NOAUTH', 'SCRAM-SHA-256$4096:VxNoZjFa847FY6ofv5vK+w==$19Wi4iTyPSc9OYp/RnwqRX+qeaTdenTT+pKoOTHGN/8=:gENyITRAtsxBGPDa/TRcS0dbPGeZxQYbVfwf8Yq3WsU=', NULL, 0);

INSERT INTO k_login (login, passw, mo_id, lvl)
SELECT v.login, v.passw, v.mo_id, v.lvl
FROM demo_login v
WHERE NOT EXISTS (SELECT 1 FROM k_login l WHERE l.login = v.login);
UPDATE k_login l SET passw = v.passw FROM demo_login v
WHERE l.login = v.login AND l.passw LIKE '$argon2%';

-- The same logins as roles of database sign-in mode, with the same secrets
-- (roles are shared by the whole server: made once, then left alone).
DO $$
DECLARE
    v record;
BEGIN
    FOR v IN SELECT * FROM demo_login LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v.login) THEN
            EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', v.login, v.passw,
                           'korvel_lvl' || v.lvl);
        END IF;
    END LOOP;
END
$$;

-- Rows above carry explicit ids: move the identity sequences past them.
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['rhb_exc', 'rhb_evnt', 'rhb_res', 'rhb_dic'] LOOP
        EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), '
                       '(SELECT coalesce(max(id), 0) + 1 FROM %I), false)', t, 'id', t);
    END LOOP;
END
$$;
