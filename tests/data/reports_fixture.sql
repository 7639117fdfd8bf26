-- IPRAs for the report tests, on the demo dictionary (organisations 1-10, results 1-8).
-- End dates are counted from the day the tests run; the alert period is 3 months.
-- Each statement ends with a semicolon at the end of its line.
UPDATE k_vars SET val = '3' WHERE name = 'AlertPeriod';
INSERT INTO prg (id, prgnum, prgdt, dt, lname, fname, sname, snils, bdate, docnum, docdt, mseid) VALUES
 (1, 'R-1', DATE '2026-02-01', DATE '2026-02-03', 'Андреев', 'Борис', 'Викторович', '111-111-111 11', DATE '1960-01-15', 'П-1', DATE '2026-01-28', 'm1'),
 (2, 'R-2', DATE '2026-03-01', DATE '2026-03-02', 'Белова', 'Галина', 'Дмитриевна', '222-222-222 22', DATE '1955-05-05', 'П-2', DATE '2026-02-25', 'm2'),
 (3, 'R-3', DATE '2026-03-15', DATE '2026-03-16', 'Васильев', 'Егор', 'Жанович', '333-333-333 33', DATE '1970-07-07', 'П-3', DATE '2026-03-10', 'm3'),
 (4, 'R-4', DATE '2026-04-01', DATE '2026-04-02', 'Григорьева', 'Зоя', 'Ильинична', '444-444-444 44', DATE '1980-08-08', 'П-4', DATE '2026-03-30', 'm4'),
 (5, 'R-5', DATE '2026-04-10', DATE '2026-04-11', 'Дмитриев', 'Иван', 'Кириллович', '555-555-555 55', DATE '1965-06-06', 'П-5', DATE '2026-04-05', 'm5'),
 (6, 'R-6', DATE '2026-05-01', DATE '2026-05-02', 'Егорова', 'Лидия', 'Макаровна', '666-666-666 66', DATE '1990-09-09', 'П-6', DATE '2026-04-28', 'm6'),
 (7, 'R-7', DATE '2025-06-01', DATE '2025-06-02', 'Жуков', 'Николай', 'Олегович', '777-777-777 77', DATE '1950-03-03', 'П-7', DATE '2025-05-28', 'm7'),
 (8, 'R-8', DATE '2026-05-05', DATE '2026-05-06', 'Зайцева', 'Ольга', 'Петровна', '888-888-888 88', DATE '1975-04-04', 'П-8', DATE '2026-05-01', 'm8');
SELECT setval(pg_get_serial_sequence('prg', 'id'), 100);
INSERT INTO k_ipra_mo (prgid, send_mo, enddt, resp_mo, resp_mo_id) VALUES
 (1, 'ГБ 1', current_date + 400, 'ГБ 1', 2),
 (2, 'ГБ 1', current_date - 20, 'ГБ 1', 2),
 (3, 'ГБ 1', current_date + 30, 'ГБ 1', 2),
 (4, 'ГБ 1', DATE '0001-01-01', 'ГБ 1', 2),
 (5, 'ГП 2', current_date - 5, 'ГП 2', 3),
 (6, 'ОКБ', current_date + 10, NULL, NULL),
 (7, 'ГБ 1', current_date - 100, 'ГБ 1', 2),
 (8, 'ГБ 1', current_date + 45, 'ГБ 1', 2);
INSERT INTO k_ipra_evnt (prgid, typeid, need, pfrom, pto) VALUES
 (1, 2, true, DATE '2026-02-01', DATE '2027-02-01'), (1, 3, true, DATE '2026-02-01', DATE '2027-02-01'),
 (2, 2, true, DATE '2026-03-01', DATE '2026-12-01'), (2, 4, true, DATE '2026-03-01', DATE '2026-12-01'),
 (3, 2, true, DATE '2026-03-15', DATE '2027-01-15'), (3, 99, true, DATE '2026-03-15', DATE '2027-01-15'),
 (4, 3, true, DATE '1899-12-30', DATE '0001-01-01'),
 (5, 2, true, DATE '2026-04-10', DATE '2026-12-10'),
 (6, 2, true, DATE '2026-05-01', DATE '2027-01-01'),
 (7, 2, true, DATE '2025-06-01', DATE '2026-09-01'),
 (8, 2, true, DATE '2026-05-05', DATE '2027-02-05');
INSERT INTO k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, note, dt, state, dicid) VALUES
 (2, 2, 1, '', 2, '', 1, '', '', DATE '2026-04-01', 1, 1),
 (2, 2, 1, '', 2, '', 1, '', '', DATE '2026-04-02', 3, 2),
 (3, 2, 1, 'Занятия в бассейне', 0, 'Бассейн «Волна»', 2, '', '', DATE '2026-04-10', 3, 0),
 (3, 2, 4, '', 2, '', 3, '', '', DATE '2026-04-11', 3, 3),
 (3, 99, 9, '', 7, '', 1, '', '', DATE '2026-05-01', 2, 6),
 (4, 3, 6, '', 2, '', 0, 'Перенесено на 2027 год', '', DATE '1899-12-30', 2, 4),
 (4, 3, 6, 'Консультация хирурга', 2, '', 0, '', '', DATE '1899-12-30', 0, 0),
 (5, 2, 1, '', 3, '', 0, '=Выполнено; "с замечаниями"', '', DATE '2026-05-01', 3, 1),
 (7, 2, 1, '', 2, '', 6, '', '', DATE '2025-07-01', 2, 1),
 (8, 2, 1, '', 2, '', 4, '', '', DATE '2026-06-01', 1, 1);
