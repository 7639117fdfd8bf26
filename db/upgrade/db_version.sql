-- The version this database's schema stands at, into :db_version (0: none recorded, as
-- in a database made before versions were kept, or an empty one). Reads only.
SELECT to_regclass('public.k_schema_version') IS NOT NULL AS has_version \gset
\if :has_version
    SELECT coalesce(max(version), 0) AS db_version FROM k_schema_version \gset
\else
    \set db_version 0
\endif
