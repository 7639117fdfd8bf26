-- What a database holds that the current schema would refuse or read otherwise, found
-- before anything is changed: one row of upgrade_findings per finding, with how many
-- rows it concerns, a few of their keys and what to do. Blocking findings stop the
-- upgrade (check.sql says so and ends the transaction). Needs shape.sql first.
-- Only reads the database's own tables.
CREATE TEMPORARY TABLE upgrade_findings (
    seq       serial,
    blocking  boolean NOT NULL,
    tbl       text NOT NULL,
    what      text NOT NULL,
    n         bigint NOT NULL,
    examples  text,
    resolve   text
) ON COMMIT DROP;

-- Records a finding when q (one text column k, one row per offending row or group) has
-- rows. A table or column that is missing is a finding of its own (below).
CREATE FUNCTION pg_temp.upgrade_find(p_blocking boolean, p_tbl text, p_what text,
                                     p_resolve text, q text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    cnt bigint;
    ex text;
BEGIN
    EXECUTE format('SELECT count(*), string_agg(k, ''; '') FILTER (WHERE r <= 5) '
                   'FROM (SELECT k, row_number() OVER () AS r FROM (%s) q) s', q)
        INTO cnt, ex;
    IF cnt > 0 THEN
        INSERT INTO upgrade_findings (blocking, tbl, what, n, examples, resolve)
        VALUES (p_blocking, p_tbl, p_what, cnt, ex, p_resolve);
    END IF;
EXCEPTION WHEN undefined_table OR undefined_column THEN
    NULL;
END
$$;

CREATE FUNCTION pg_temp.upgrade_has(p_tbl text, p_col text DEFAULT NULL) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM information_schema.columns c
                   WHERE c.table_schema = 'public' AND c.table_name = p_tbl
                     AND (p_col IS NULL OR c.column_name = p_col))
$$;

-- Whether the table already has a unique index on exactly these columns (the check is
-- then the server's own).
CREATE FUNCTION pg_temp.upgrade_unique(p_tbl text, p_cols text[]) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (
        SELECT 1 FROM pg_index i
        WHERE i.indrelid = to_regclass('public.' || quote_ident(p_tbl)) AND i.indisunique
          AND i.indpred IS NULL AND i.indexprs IS NULL
          AND (SELECT array_agg(a.attname::text ORDER BY a.attname)
               FROM unnest(i.indkey) k JOIN pg_attribute a
                    ON a.attrelid = i.indrelid AND a.attnum = k)
              = (SELECT array_agg(c ORDER BY c) FROM unnest(p_cols) c))
$$;

DO $$
DECLARE
    s record;
    t text;
    actual text;
    fits boolean;
    offending jsonb;
    any_table boolean := EXISTS (SELECT 1 FROM upgrade_shape u
                                 WHERE pg_temp.upgrade_has(u.tbl));
BEGIN
    IF NOT any_table THEN
        RETURN;  -- a new database: nothing to keep
    END IF;

    -- Tables and columns.
    FOR t IN SELECT DISTINCT tbl FROM upgrade_shape ORDER BY 1 LOOP
        IF NOT pg_temp.upgrade_has(t) THEN
            INSERT INTO upgrade_findings (blocking, tbl, what, n, resolve)
            VALUES (true, t, 'таблицы нет', 1,
                    'восстановите её из резервной копии прежней базы данных');
        END IF;
    END LOOP;
    FOR s IN SELECT u.*, format_type(a.atttypid, a.atttypmod) AS actual_type, a.attnum
             FROM upgrade_shape u
             LEFT JOIN pg_attribute a ON a.attrelid = to_regclass('public.' || u.tbl)
                  AND a.attname = u.col AND a.attnum > 0 AND NOT a.attisdropped
             WHERE pg_temp.upgrade_has(u.tbl)
             ORDER BY u.tbl, u.col LOOP
        IF s.attnum IS NULL THEN
            IF NOT s.may_add THEN
                INSERT INTO upgrade_findings (blocking, tbl, what, n, resolve)
                VALUES (true, s.tbl, format('нет столбца %s', s.col), 1,
                        'восстановите столбец из резервной копии прежней базы данных');
            END IF;
            CONTINUE;
        END IF;
        actual := regexp_replace(s.actual_type, '\(.*\)$', '');
        fits := CASE s.kind
                    WHEN 'integer' THEN actual IN ('integer', 'smallint')
                    WHEN 'text' THEN actual IN ('text', 'character varying')
                    WHEN 'boolean' THEN actual = 'boolean'
                    WHEN 'date' THEN actual = 'date'
                    WHEN 'timestamp' THEN actual LIKE 'timestamp%'
                END;
        IF NOT fits THEN
            INSERT INTO upgrade_findings (blocking, tbl, what, n, resolve)
            VALUES (true, s.tbl, format('столбец %s имеет тип %s, программа ждёт %s',
                                        s.col, s.actual_type, s.kind), 1,
                    format('приведите тип вручную: ALTER TABLE %I ALTER COLUMN %I TYPE %s',
                           s.tbl, s.col, s.kind));
        END IF;
    END LOOP;

    -- Keys: each row has one, and only one row has it.
    FOR s IN SELECT k.* FROM upgrade_keys k WHERE NOT k.new_id ORDER BY k.tbl LOOP
        CONTINUE WHEN pg_temp.upgrade_unique(s.tbl, string_to_array(replace(s.cols, ' ', ''), ','));
        PERFORM pg_temp.upgrade_find(true, s.tbl,
            format('строки без ключа (%s) или с одним ключом на несколько строк', s.cols),
            'ключ строки должен быть у одной строки: удалите лишнюю строку или дайте ей новый ключ',
            format('SELECT coalesce(concat_ws('', '', %1$s), ''NULL'') || '' (строк: '' || count(*) || '')'' AS k '
                   'FROM %2$I GROUP BY %1$s HAVING count(*) > 1 OR bool_or(num_nulls(%1$s) > 0)',
                   s.cols, s.tbl));
    END LOOP;

    -- One row per value where the program looks a row up by it.
    PERFORM pg_temp.upgrade_find(true, 'prg', 'несколько ИПРА с одним идентификатором документа (mseid)',
        'оставьте одну строку prg на mseid: перенесите на неё строки остальных (prgid) и удалите их',
        $q$SELECT 'mseid ' || mseid || ': id ' || string_agg(id::text, ', ' ORDER BY id) AS k
           FROM prg WHERE mseid IS NOT NULL GROUP BY mseid HAVING count(*) > 1$q$)
    WHERE NOT pg_temp.upgrade_unique('prg', ARRAY['mseid']);
    PERFORM pg_temp.upgrade_find(true, 'k_ipra_mo', 'несколько строк организаций у одной ИПРА',
        'оставьте одну строку k_ipra_mo на ИПРА (с верной ответственной организацией), остальные удалите',
        $q$SELECT 'prgid ' || prgid || ': id ' || string_agg(id::text, ', ' ORDER BY id) AS k
           FROM k_ipra_mo GROUP BY prgid HAVING count(*) > 1$q$)
    WHERE NOT pg_temp.upgrade_unique('k_ipra_mo', ARRAY['prgid']);
    PERFORM pg_temp.upgrade_find(true, 'k_person', 'несколько лиц одного вида (ptype) у одной ИПРА',
        'оставьте одного владельца и одного представителя на ИПРА; адреса и документы перенесите (pid)',
        $q$SELECT 'prgid ' || prgid || ', ptype ' || ptype || ': id ' || string_agg(id::text, ', ' ORDER BY id) AS k
           FROM k_person GROUP BY prgid, ptype HAVING count(*) > 1$q$)
    WHERE NOT pg_temp.upgrade_unique('k_person', ARRAY['prgid', 'ptype']);
    PERFORM pg_temp.upgrade_find(true, 'k_address', 'несколько адресов одного вида (atype) у одного лица',
        'оставьте один адрес каждого вида на лицо, остальные удалите',
        $q$SELECT 'pid ' || pid || ', atype ' || atype || ': id ' || string_agg(id::text, ', ' ORDER BY id) AS k
           FROM k_address GROUP BY pid, atype HAVING count(*) > 1$q$)
    WHERE NOT pg_temp.upgrade_unique('k_address', ARRAY['pid', 'atype']);
    PERFORM pg_temp.upgrade_find(true, 'k_mo_names', 'одно название отправителя записано несколько раз',
        'оставьте одну строку на название (rname), остальные удалите',
        $q$SELECT 'rname «' || rname || '»: id ' || string_agg(id::text, ', ' ORDER BY id) AS k
           FROM k_mo_names WHERE rname IS NOT NULL GROUP BY rname HAVING count(*) > 1$q$)
    WHERE NOT pg_temp.upgrade_unique('k_mo_names', ARRAY['rname']);

    -- Logins: the program signs a login in by its first row, as one role on the server.
    -- Rows of one login alike in everything are kept (either of them signs in the same);
    -- rows that differ would lock one of them out, so the administrator decides.
    PERFORM pg_temp.upgrade_find(true, 'k_login',
        'один логин записан несколько раз с разными паролями, организациями или уровнями',
        'у каждого логина должна быть одна строка: переименуйте лишние (UPDATE k_login SET login = ''НОВЫЙ'' WHERE login = … AND mo_id = … AND lvl = …) или удалите их',
        $q$SELECT 'логин ' || login || ': строк ' || count(*) || ', организации '
                  || coalesce(string_agg(DISTINCT mo_id::text, ', '), '—') || ', уровни '
                  || string_agg(DISTINCT coalesce(lvl::text, 'NULL'), ', ') AS k
           FROM k_login GROUP BY login
           HAVING count(DISTINCT (passw, mo_id, lvl)) > 1$q$)
    WHERE NOT pg_temp.upgrade_unique('k_login', ARRAY['login']);
    PERFORM pg_temp.upgrade_find(false, 'k_login',
        'один логин записан несколько раз одинаково: строки остаются, вход по первой',
        'ничего делать не нужно; лишние строки можно удалить после обновления',
        $q$SELECT 'логин ' || login || ': строк ' || count(*) AS k
           FROM k_login GROUP BY login
           HAVING count(*) > 1 AND count(DISTINCT (passw, mo_id, lvl)) = 1$q$)
    WHERE NOT pg_temp.upgrade_unique('k_login', ARRAY['login']);
    PERFORM pg_temp.upgrade_find(true, 'k_login', 'уровень доступа вне 0–255',
        'задайте логину уровень 0, 5, 8 или 10 (UPDATE k_login SET lvl = … WHERE login = …)',
        $q$SELECT 'логин ' || login || ', уровень ' || lvl AS k FROM k_login
           WHERE lvl NOT BETWEEN 0 AND 255$q$);
    PERFORM pg_temp.upgrade_find(false, 'k_login',
        'уровень доступа не 0, 5, 8 или 10: строки остаются, вход таким логинам закрыт с сообщением',
        'задайте логину уровень 0, 5, 8 или 10, если он должен работать',
        $q$SELECT 'логин ' || login || ', уровень ' || lvl AS k FROM k_login
           WHERE lvl BETWEEN 0 AND 255 AND lvl NOT IN (0, 5, 8, 10) ORDER BY login$q$);
    PERFORM pg_temp.upgrade_find(false, 'k_login',
        'логин без организации: строка остаётся, вход закрыт («Организация не авторизована»)',
        'укажите организацию (mo_id), если логин должен работать',
        $q$SELECT 'логин ' || login AS k FROM k_login WHERE mo_id IS NULL ORDER BY login$q$);
    PERFORM pg_temp.upgrade_find(false, 'k_login',
        'логин не годится в имя роли сервера: он будет входить только через общую учётную запись',
        'для входа под своей ролью дайте логину имя из заглавных букв и цифр без пробелов, до 63 байт',
        $q$SELECT 'логин «' || login || '»' AS k FROM k_login
           WHERE login <> upper(login) OR login ~ '[[:space:]"]' OR octet_length(login) > 63
              OR login = ''
              OR EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = login
                         AND (r.rolsuper OR r.rolcreaterole OR r.rolname LIKE 'korvel\_%'
                              OR r.rolname LIKE 'pg\_%'))$q$);

    -- Rows that point nowhere.
    FOR s IN SELECT r.* FROM upgrade_refs r ORDER BY r.tbl, r.col LOOP
        CONTINUE WHEN EXISTS (SELECT 1 FROM pg_constraint c
                              WHERE c.conrelid = to_regclass('public.' || s.tbl) AND c.contype = 'f'
                                AND c.confrelid = to_regclass('public.' || s.parent));
        PERFORM pg_temp.upgrade_find(true, s.tbl,
            format('строки ссылаются (%s) на строку %s, которой нет', s.col, s.parent),
            format('восстановите недостающие строки %s из резервной копии или удалите эти строки %s%s',
                   s.parent, s.tbl,
                   CASE WHEN s.col IN ('resp_mo_id', 'mo_id')
                        THEN format(' (или сбросьте %s в NULL)', s.col) ELSE '' END),
            format('SELECT %1$s || '' → '' || c.%2$I AS k FROM %3$I c '
                   'WHERE c.%2$I IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %4$I p WHERE p.id = c.%2$I) '
                   'ORDER BY c.%2$I',
                   CASE WHEN pg_temp.upgrade_has(s.tbl, 'id') THEN '''id '' || c.id'
                        WHEN s.tbl = 'k_login' THEN '''логин '' || c.login'
                        WHEN s.tbl = 'k_ev_dic' THEN '''type '' || c.type || '', subtype '' || c.subtype'
                        ELSE '''prgid '' || c.prgid || '', typeid '' || c.typeid' END,
                   s.col, s.tbl, s.parent));
    END LOOP;
    PERFORM pg_temp.upgrade_find(false, 'k_evdt',
        'исполнитель мероприятия (exid) удалён из справочника: строки остаются, имя исполнителя не показывается',
        'ничего делать не нужно; при желании укажите исполнителя заново',
        $q$SELECT 'id ' || e.id || ' → ' || e.exid AS k FROM k_evdt e
           WHERE e.exid <> 0 AND NOT EXISTS (SELECT 1 FROM rhb_exc x WHERE x.id = e.exid)
           ORDER BY e.id$q$);
    PERFORM pg_temp.upgrade_find(false, 'k_mo_names',
        'название сопоставлено (tid) организации, которой нет в справочнике: строки остаются',
        'сопоставьте название заново на странице соответствия',
        $q$SELECT 'id ' || n.id || ' → ' || n.tid AS k FROM k_mo_names n
           WHERE n.tid > 0 AND NOT EXISTS (SELECT 1 FROM rhb_exc x WHERE x.id = n.tid)
           ORDER BY n.id$q$);

    -- Texts longer than the program writes, and values the program needs: one scan of each
    -- table says which columns offend, and only those are read again for their keys.
    FOR t IN SELECT DISTINCT u.tbl FROM upgrade_shape u WHERE pg_temp.upgrade_has(u.tbl) ORDER BY 1 LOOP
        SELECT string_agg(format('%L, count(*) FILTER (WHERE %s)', c.test, c.cond), ', ')
        INTO actual
        FROM (SELECT 'w ' || u.col AS test, format('length(%I) > %s', u.col, u.width) AS cond
              FROM upgrade_shape u
              WHERE u.tbl = t AND u.width IS NOT NULL AND pg_temp.upgrade_has(t, u.col)
              UNION ALL
              SELECT 'n ' || u.col, format('%I IS NULL', u.col)
              FROM upgrade_shape u
              WHERE u.tbl = t AND (u.required OR u.unguarded) AND pg_temp.upgrade_has(t, u.col)
                AND NOT (u.tbl, u.col) IN (SELECT k.tbl, k.cols FROM upgrade_keys k)) c;
        CONTINUE WHEN actual IS NULL;
        EXECUTE format('SELECT jsonb_build_object(%s) FROM %I', actual, t) INTO offending;
        FOR s IN SELECT u.*, left(o.key, 1) AS test
                 FROM jsonb_each_text(offending) o
                 JOIN upgrade_shape u ON u.tbl = t AND u.col = substr(o.key, 3)
                 WHERE o.value::bigint > 0
                 ORDER BY left(o.key, 1) DESC, u.col LOOP
            IF s.test = 'w' THEN
                PERFORM pg_temp.upgrade_find(true, s.tbl,
                    format('текст в %s длиннее %s символов', s.col, s.width),
                    format('сократите текст до %s символов (программа сохраняет не больше)', s.width),
                    format('SELECT %s || '': '' || length(%I) || '' симв.'' AS k FROM %I WHERE length(%I) > %s',
                           CASE WHEN s.tbl = 'k_ipra_evnt' THEN '''prgid '' || prgid' ELSE '''id '' || id' END,
                           s.col, s.tbl, s.col, s.width));
                CONTINUE;
            END IF;
            PERFORM pg_temp.upgrade_find(s.required, s.tbl,
                CASE WHEN s.required THEN format('в %s нет значения (NULL)', s.col)
                     ELSE format('в %s нет значения (NULL): строки остаются, программа на них остановится с сообщением', s.col) END,
                format('впишите значение: UPDATE %I SET %I = … WHERE %I IS NULL%s', s.tbl, s.col, s.col,
                       CASE s.kind WHEN 'text' THEN ' (пустой текст — '''')'
                                   WHEN 'date' THEN ' (нет даты — ''1899-12-30'')' ELSE '' END),
                format('SELECT %s AS k FROM %I WHERE %I IS NULL',
                       CASE WHEN s.tbl = 'k_login' THEN '''логин '' || coalesce(login, ''NULL'')'
                            WHEN s.tbl = 'k_vars' THEN '''val '' || coalesce(val, ''NULL'')'
                            WHEN s.tbl IN ('k_ipra_evnt', 'k_ev_dic') THEN 'concat_ws('' '', ' ||
                                 (SELECT string_agg(quote_ident(c.col), ', ') FROM upgrade_shape c
                                  WHERE c.tbl = s.tbl AND c.kind = 'integer') || ')'
                            ELSE '''id '' || id' END,
                       s.tbl, s.col));
        END LOOP;
    END LOOP;
    PERFORM pg_temp.upgrade_find(false, 'k_evdt',
        'состояние мероприятия не 0–3: строки остаются, цвет и действия для них не определены',
        'задайте состояние 0, 1, 2 или 3',
        $q$SELECT 'id ' || id || ', состояние ' || state AS k FROM k_evdt WHERE state NOT BETWEEN 0 AND 3$q$);

    -- The old views are replaced: nothing else may be built on them.
    PERFORM pg_temp.upgrade_find(true, v.v, 'на представление опираются другие объекты базы данных',
        'удалите или перенесите эти объекты; после обновления их можно создать заново',
        format($q$SELECT DISTINCT d.refobjid::regclass::text || ' ← ' || coalesce(c.oid::regclass::text,
                      d.classid::regclass::text || ' ' || d.objid) AS k
           FROM pg_depend d
           LEFT JOIN pg_rewrite w ON d.classid = 'pg_rewrite'::regclass AND w.oid = d.objid
           LEFT JOIN pg_class c ON c.oid = w.ev_class
           WHERE d.refobjid = to_regclass('public.%s') AND d.deptype = 'n'
             AND c.oid IS DISTINCT FROM d.refobjid$q$, v.v))
    FROM (VALUES ('kv_ipra_mo'), ('kv_rhb_dic')) v(v)
    WHERE NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conrelid = to_regclass('public.k_login')
                      AND c.contype = 'p');
END
$$;
