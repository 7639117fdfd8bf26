-- The cut-over ("korvel-provision --release"): from now on the database accepts the
-- program of version :app_version and refuses older desks (k_vars 'AppVer'). Refused
-- while the schema is not the current one or a login's password is still clear text,
-- which the new program could not sign in.
\ir latest.sql
\ir db_version.sql
SELECT set_config('korvel.scripts_version', :'scripts_version', true),
       set_config('korvel.db_version', :'db_version', true),
       set_config('korvel.app_version', :'app_version', true) AS app_version_set \gset
DO $$
DECLARE
    clear integer;
    examples text;
BEGIN
    IF current_setting('korvel.db_version')::integer < current_setting('korvel.scripts_version')::integer THEN
        RAISE EXCEPTION 'Схема базы данных не обновлена (версия %, нужна %): сначала выполните korvel-provision',
            current_setting('korvel.db_version'), current_setting('korvel.scripts_version');
    END IF;
    IF current_setting('korvel.app_version') !~ '^[0-9]+(\.[0-9]+)*$' THEN
        RAISE EXCEPTION 'Версия программы «%» не годится: ждётся вида 1.0.0.0',
            current_setting('korvel.app_version');
    END IF;
    SELECT count(*), string_agg(login, ', ' ORDER BY login) FILTER (WHERE r <= 5)
    INTO clear, examples
    FROM (SELECT l.login, row_number() OVER (ORDER BY l.login) AS r FROM public.k_login l
          WHERE NOT public.korvel_is_secret(l.passw) AND l.passw !~ '^\$argon2') c;
    IF clear > 0 THEN
        RAISE EXCEPTION 'Пароли % логинов хранятся открытым текстом (например: %): новая программа не сможет их впустить',
            clear, examples
            USING HINT = 'Сначала выполните korvel admin migrate-passwords; AppVer не изменён.';
    END IF;
END
$$;
SELECT coalesce((SELECT val FROM public.k_vars WHERE name = 'AppVer'), '(нет)') AS old_version \gset
INSERT INTO public.k_vars (name, val) VALUES ('AppVer', :'app_version')
ON CONFLICT (name) DO UPDATE SET val = excluded.val;
\echo 'AppVer:' :old_version '→' :app_version
