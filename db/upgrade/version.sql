-- The schema's version: one row per step applied, in order. Made in the transaction of
-- the first provisioning; locked for the rest of it, so that two runs do not both take a
-- step. A database that a newer program's scripts have brought further is refused.
-- Two runs on one database take their turns (the second then finds the steps done).
SELECT pg_advisory_xact_lock(hashtext('korvel provision')) AS provision_lock \gset
CREATE TABLE IF NOT EXISTS k_schema_version (
    version  integer PRIMARY KEY,
    step     text NOT NULL,
    applied  timestamptz NOT NULL DEFAULT now(),
    db_user  text NOT NULL DEFAULT session_user
);
LOCK TABLE k_schema_version IN EXCLUSIVE MODE;
SELECT set_config('korvel.scripts_version', :'scripts_version', true) AS scripts_version_set \gset
DO $$
DECLARE
    have integer := (SELECT max(version) FROM k_schema_version);
    know integer := current_setting('korvel.scripts_version')::integer;
BEGIN
    IF have > know THEN
        RAISE EXCEPTION 'Схема базы данных новее этой программы: версия схемы базы %, '
                        'сценарии этой программы знают версии до %', have, know
            USING HINT = 'Установите korvel той версии, которая подготовила базу, или новее; '
                         'база данных не изменена.';
    END IF;
END
$$;
