-- What provisioning would do to this database, without doing it: run by
-- "korvel-provision --check" in a transaction that is rolled back. Prints the version,
-- the steps, the findings and, last, one of "RESULT ok", "RESULT blocked", "RESULT newer".
\ir latest.sql
\pset format unaligned
\pset tuples_only on
SELECT to_regclass('public.k_schema_version') IS NOT NULL AS has_version \gset
\if :has_version
    SELECT coalesce(max(version), 0) AS db_version FROM k_schema_version \gset
\else
    \set db_version 0
\endif
SELECT to_regclass('public.prg') IS NULL AS fresh \gset
\if :fresh
    \echo 'База данных пуста: будет создана схема версии' :scripts_version
\else
    \echo 'Версия схемы базы данных:' :db_version '(сценарии этой программы знают версии до' :scripts_version ')'
\endif
SELECT :db_version > :scripts_version AS newer, :db_version < 1 AS step1 \gset
\if :newer
    \echo 'Схема базы данных новее этой программы: обновление невозможно.'
    \echo 'RESULT newer'
    \q
\endif
\if :step1
    \echo 'Шаги обновления: 1 — ключи, ширины текстов и ссылки прежней базы данных'
\else
    \echo 'Шагов обновления нет.'
\endif
\echo 'Затем: роли, схема и права (добавляется только недостающее; сводные таблицы заполняются для имеющихся строк).'
\if :step1
    \ir shape.sql
    \ir findings.sql
    SELECT count(*) FILTER (WHERE blocking) AS blocking_count, count(*) AS finding_count
    FROM upgrade_findings \gset
    \echo 'Находок:' :finding_count ', из них препятствий:' :blocking_count
    \ir report.sql
    SELECT :blocking_count > 0 AS blocked \gset
\else
    \set blocked false
\endif
\if :blocked
    \echo 'Обновление будет остановлено до изменений, пока препятствия не устранены.'
    \echo 'RESULT blocked'
\else
    \echo 'RESULT ok'
\endif
