-- What provisioning would do to this database, without doing it: run by
-- "korvel-provision --check" in a transaction that is rolled back. Prints the version,
-- the steps, the findings and, last, one of "RESULT ok", "RESULT blocked", "RESULT newer".
\ir latest.sql
SET LOCAL work_mem = '128MB';
\pset format unaligned
\pset tuples_only on
\ir db_version.sql
SELECT to_regclass('public.prg') IS NULL AS fresh \gset
\if :fresh
    SELECT format('База данных пуста: будет создана схема версии %s', :scripts_version);
    \echo 'RESULT ok'
    \q
\endif
SELECT format('Версия схемы базы данных: %s (сценарии этой программы знают версии до %s)',
              :db_version, :scripts_version);
SELECT :db_version > :scripts_version AS newer, :db_version < 1 AS step1 \gset
\if :newer
    \echo 'Схема базы данных новее этой программы: обновление невозможно.'
    \echo 'RESULT newer'
    \q
\endif
\if :step1
    \echo 'Шаги обновления: 1 — ключи, ширины текстов и ссылки прежней базы данных'
    SELECT to_regclass('public.k_login') IS NOT NULL AND NOT EXISTS (
               SELECT 1 FROM information_schema.columns WHERE table_schema = 'public'
                 AND table_name = 'k_login' AND column_name = 'id') AS new_ids \gset
    \if :new_ids
        \echo '    k_login и k_ev_dic получат столбец id (номера по порядку строк); сохранённые значения не меняются.'
    \endif
\else
    \echo 'Шагов обновления нет.'
\endif
\echo 'Затем: роли, схема и права (добавляется только недостающее; сводные таблицы заполняются для имеющихся строк).'
\if :step1
    \ir shape.sql
    \ir findings.sql
    SELECT count(*) FILTER (WHERE blocking) AS blocking_count, count(*) AS finding_count
    FROM upgrade_findings \gset
    SELECT format('Находок: %s, из них препятствий: %s', :finding_count, :blocking_count);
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
