-- The upgrade stops here, before it has changed anything, when a finding blocks it.
DO $$
DECLARE
    msg text;
    cnt integer;
BEGIN
    SELECT count(*), string_agg(format(E'%s: %s (строк: %s%s). Что сделать: %s', tbl, what, n,
                                       CASE WHEN examples IS NULL THEN ''
                                            ELSE '; например: ' || examples END, resolve),
                                E'\n' ORDER BY seq)
    INTO cnt, msg
    FROM upgrade_findings WHERE blocking;
    IF cnt > 0 THEN
        RAISE EXCEPTION 'Обновление базы данных не начато, в ней ничего не изменено: препятствий %', cnt
            USING DETAIL = msg,
                  HINT = 'Устраните их (korvel-provision --check покажет всё) и запустите korvel-provision снова.';
    END IF;
END
$$;
