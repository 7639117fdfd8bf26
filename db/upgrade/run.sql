-- The versioned steps that bring a database to the current schema, each once and in
-- order; db/provision.sh runs this first, in the one transaction of the provisioning,
-- before roles.sql, schema.sql and access.sql (which only ever add what is missing).
-- A step that fails, or a run that is stopped, leaves the database as it was.
SET client_min_messages = warning;
-- Memory for the checks' groupings and the index builds of this one run, so that neither
-- goes to disk on a region's tables; for this transaction only.
SET LOCAL work_mem = '128MB';
SET LOCAL maintenance_work_mem = '512MB';
\ir latest.sql
\ir version.sql
SELECT coalesce(max(version), 0) AS db_version FROM k_schema_version \gset

SELECT :db_version < 1 AS run_step \gset
\if :run_step
    \ir shape.sql
    \ir findings.sql
    \ir refuse.sql
    \if :{?mark_at}
        \set part 'проверка старой базы (findings.sql)'
        \ir mark.sql
    \endif
    \ir 001-keys.sql
    INSERT INTO k_schema_version (version, step)
    VALUES (1, 'ключи, ширины текстов и ссылки прежней базы данных');
    \if :{?mark_at}
        \set part 'шаг 1 (001-keys.sql)'
        \ir mark.sql
    \endif
\endif
