-- The findings as the administrator reads them, one block each, blocking ones first.
SELECT format(E'%s %s: %s\n    строк: %s%s\n    что сделать: %s',
              CASE WHEN blocking THEN '[препятствие]' ELSE '[останется как есть]' END,
              tbl, what, n,
              CASE WHEN examples IS NULL THEN '' ELSE E'\n    например: ' || examples END,
              resolve) AS finding
FROM upgrade_findings
ORDER BY NOT blocking, seq;
