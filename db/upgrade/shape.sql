-- The columns every korvel database has had since its first version, as the program
-- reads them: kind, the most it writes of a text, whether the current schema needs a
-- value (NOT NULL), and whether the program reads the column without asking for NULL
-- first. The upgrade checks (findings.sql) and the first step (001-keys.sql) both go by
-- this one list. A temporary table of the transaction that runs them.
CREATE TEMPORARY TABLE upgrade_shape (
    tbl        text NOT NULL,
    col        text NOT NULL,
    kind       text NOT NULL,          -- integer, text, boolean, date, timestamp
    width      integer,                -- text of at most this many characters
    required   boolean NOT NULL,       -- NOT NULL in the current schema
    unguarded  boolean NOT NULL,       -- read without a NULL test
    may_add    boolean NOT NULL,       -- missing: the upgrade adds it, empty
    PRIMARY KEY (tbl, col)
) ON COMMIT DROP;

INSERT INTO upgrade_shape (tbl, col, kind, width, required, unguarded, may_add)
SELECT s.tbl, s.col, s.kind, s.width, coalesce(s.required, false), coalesce(s.unguarded, true),
       coalesce(s.may_add, false)
FROM (VALUES
    ('prg', 'id', 'integer', NULL, true, NULL, NULL::boolean),
    ('prg', 'okr_id', 'integer', NULL, NULL, NULL, NULL), ('prg', 'nreg', 'integer', NULL, NULL, NULL, NULL),
    ('prg', 'dt', 'date', NULL, NULL, NULL, NULL), ('prg', 'snils', 'text', 15, NULL, NULL, NULL),
    ('prg', 'lname', 'text', 30, NULL, NULL, NULL), ('prg', 'fname', 'text', 30, NULL, NULL, NULL),
    ('prg', 'sname', 'text', 30, NULL, NULL, NULL), ('prg', 'bdate', 'date', NULL, NULL, NULL, NULL),
    ('prg', 'gndr', 'integer', NULL, NULL, NULL, NULL), ('prg', 'oivid', 'integer', NULL, NULL, NULL, NULL),
    ('prg', 'docnum', 'text', 20, NULL, NULL, NULL), ('prg', 'docdt', 'date', NULL, NULL, NULL, NULL),
    ('prg', 'prg', 'integer', NULL, NULL, NULL, NULL), ('prg', 'prgnum', 'text', 20, NULL, NULL, NULL),
    ('prg', 'prgdt', 'date', NULL, NULL, NULL, NULL), ('prg', 'mseid', 'text', 36, NULL, NULL, NULL),
    ('prg', 'udt', 'timestamp', NULL, NULL, false, true),

    ('k_person', 'id', 'integer', NULL, true, NULL, NULL), ('k_person', 'prgid', 'integer', NULL, true, NULL, NULL),
    ('k_person', 'snils', 'text', 15, NULL, NULL, NULL), ('k_person', 'lname', 'text', 30, NULL, NULL, NULL),
    ('k_person', 'fname', 'text', 30, NULL, NULL, NULL), ('k_person', 'sname', 'text', 30, NULL, NULL, NULL),
    ('k_person', 'bdate', 'date', NULL, NULL, NULL, NULL), ('k_person', 'ptype', 'integer', NULL, true, NULL, NULL),
    ('k_person', 'docid', 'integer', NULL, NULL, false, true), ('k_person', 'addrid', 'integer', NULL, NULL, false, true),

    ('k_address', 'id', 'integer', NULL, true, NULL, NULL), ('k_address', 'pid', 'integer', NULL, true, NULL, NULL),
    ('k_address', 'afull', 'text', 150, NULL, NULL, NULL), ('k_address', 'atype', 'integer', NULL, true, NULL, NULL),
    ('k_address', 'place', 'text', 30, NULL, NULL, NULL), ('k_address', 'street', 'text', 30, NULL, NULL, NULL),
    ('k_address', 'house', 'text', 10, NULL, NULL, NULL), ('k_address', 'appart', 'text', 10, NULL, NULL, NULL),
    ('k_address', 'phone', 'text', 20, NULL, NULL, NULL),

    ('k_doc', 'id', 'integer', NULL, true, NULL, NULL), ('k_doc', 'pid', 'integer', NULL, true, NULL, NULL),
    ('k_doc', 'title', 'text', 30, NULL, NULL, NULL), ('k_doc', 'series', 'text', 30, NULL, NULL, NULL),
    ('k_doc', 'numb', 'text', 30, NULL, NULL, NULL), ('k_doc', 'issuer', 'text', 150, NULL, NULL, NULL),
    ('k_doc', 'issuedt', 'date', NULL, NULL, NULL, NULL),

    ('k_ipra_evnt', 'prgid', 'integer', NULL, true, NULL, NULL),
    ('k_ipra_evnt', 'typeid', 'integer', NULL, true, NULL, NULL),
    ('k_ipra_evnt', 'need', 'boolean', NULL, NULL, NULL, NULL), ('k_ipra_evnt', 'pfrom', 'date', NULL, NULL, NULL, NULL),
    ('k_ipra_evnt', 'pto', 'date', NULL, NULL, NULL, NULL), ('k_ipra_evnt', 'execut', 'text', NULL, NULL, NULL, NULL),
    ('k_ipra_evnt', 'udt', 'timestamp', NULL, NULL, false, true),

    ('k_ipra_mo', 'id', 'integer', NULL, true, NULL, NULL), ('k_ipra_mo', 'prgid', 'integer', NULL, true, NULL, NULL),
    ('k_ipra_mo', 'send_mo', 'text', NULL, NULL, NULL, NULL), ('k_ipra_mo', 'enddt', 'date', NULL, NULL, NULL, NULL),
    ('k_ipra_mo', 'udt', 'timestamp', NULL, NULL, false, true), ('k_ipra_mo', 'resp_mo', 'text', NULL, NULL, false, NULL),
    ('k_ipra_mo', 'resp_mo_id', 'integer', NULL, NULL, false, NULL),
    ('k_ipra_mo', 'recover', 'text', NULL, NULL, false, true), ('k_ipra_mo', 'compens', 'text', NULL, NULL, false, true),

    ('k_mo_names', 'id', 'integer', NULL, true, NULL, NULL), ('k_mo_names', 'rname', 'text', NULL, true, NULL, NULL),
    ('k_mo_names', 'tid', 'integer', NULL, NULL, false, NULL), ('k_mo_names', 'tname', 'text', NULL, NULL, false, NULL),

    ('rhb_exc', 'id', 'integer', NULL, true, NULL, NULL), ('rhb_exc', 'name', 'text', NULL, NULL, NULL, NULL),
    ('rhb_exc', 'scode', 'text', NULL, NULL, NULL, NULL), ('rhb_exc', 'inn', 'text', NULL, NULL, NULL, NULL),
    ('rhb_exc', 'ogrn', 'text', NULL, NULL, NULL, NULL), ('rhb_exc', 'udt', 'timestamp', NULL, NULL, false, true),

    ('k_login', 'login', 'text', NULL, true, NULL, NULL), ('k_login', 'passw', 'text', NULL, true, NULL, NULL),
    ('k_login', 'mo_id', 'integer', NULL, NULL, false, NULL), ('k_login', 'lvl', 'integer', NULL, true, NULL, NULL),

    ('k_vars', 'name', 'text', NULL, true, NULL, NULL), ('k_vars', 'val', 'text', NULL, NULL, NULL, NULL),

    ('k_evdt', 'id', 'integer', NULL, true, NULL, NULL), ('k_evdt', 'prgid', 'integer', NULL, true, NULL, NULL),
    ('k_evdt', 'typeid', 'integer', NULL, NULL, NULL, NULL), ('k_evdt', 'stypeid', 'integer', NULL, NULL, NULL, NULL),
    ('k_evdt', 'name', 'text', NULL, NULL, NULL, NULL), ('k_evdt', 'exid', 'integer', NULL, NULL, NULL, NULL),
    ('k_evdt', 'exname', 'text', NULL, NULL, NULL, NULL), ('k_evdt', 'resid', 'integer', NULL, NULL, NULL, NULL),
    ('k_evdt', 'resdesc', 'text', NULL, NULL, NULL, NULL), ('k_evdt', 'note', 'text', 64, NULL, NULL, NULL),
    ('k_evdt', 'dt', 'date', NULL, NULL, NULL, NULL), ('k_evdt', 'state', 'integer', NULL, NULL, NULL, NULL),
    ('k_evdt', 'dicid', 'integer', NULL, NULL, NULL, NULL),

    ('rhb_evnt', 'id', 'integer', NULL, true, NULL, NULL), ('rhb_evnt', 'typeid', 'integer', NULL, true, NULL, NULL),
    ('rhb_evnt', 'name', 'text', NULL, NULL, NULL, NULL),
    ('rhb_res', 'id', 'integer', NULL, true, NULL, NULL), ('rhb_res', 'name', 'text', NULL, NULL, NULL, NULL),
    ('rhb_res', 'shname', 'text', NULL, NULL, NULL, NULL),
    ('rhb_dic', 'id', 'integer', NULL, true, NULL, NULL), ('rhb_dic', 'name', 'text', NULL, NULL, NULL, NULL),
    ('rhb_dic', 'shname', 'text', NULL, NULL, NULL, NULL),
    ('k_ev_dic', 'type', 'integer', NULL, true, NULL, NULL), ('k_ev_dic', 'subtype', 'integer', NULL, true, NULL, NULL),
    ('k_ev_dic', 'evnt', 'integer', NULL, true, NULL, NULL)
) s(tbl, col, kind, width, required, unguarded, may_add);

-- The references of the current schema: child column, parent table, what a delete does.
CREATE TEMPORARY TABLE upgrade_refs (
    tbl text, col text, parent text, on_delete text, PRIMARY KEY (tbl, col)
) ON COMMIT DROP;
INSERT INTO upgrade_refs VALUES
    ('k_person', 'prgid', 'prg', 'CASCADE'), ('k_address', 'pid', 'k_person', 'CASCADE'),
    ('k_doc', 'pid', 'k_person', 'CASCADE'), ('k_ipra_evnt', 'prgid', 'prg', 'CASCADE'),
    ('k_ipra_mo', 'prgid', 'prg', 'CASCADE'), ('k_ipra_mo', 'resp_mo_id', 'rhb_exc', 'NO ACTION'),
    ('k_evdt', 'prgid', 'prg', 'NO ACTION'), ('k_ev_dic', 'evnt', 'rhb_dic', 'CASCADE'),
    ('k_login', 'mo_id', 'rhb_exc', 'NO ACTION');

-- One row per key, and the tables that get one (k_login and k_ev_dic a new id).
CREATE TEMPORARY TABLE upgrade_keys (tbl text PRIMARY KEY, cols text NOT NULL, new_id boolean NOT NULL)
ON COMMIT DROP;
INSERT INTO upgrade_keys VALUES
    ('prg', 'id', false), ('k_person', 'id', false), ('k_address', 'id', false), ('k_doc', 'id', false),
    ('k_ipra_evnt', 'prgid, typeid', false), ('k_ipra_mo', 'id', false), ('k_mo_names', 'id', false),
    ('rhb_exc', 'id', false), ('k_login', 'id', true), ('k_vars', 'name', false), ('k_evdt', 'id', false),
    ('rhb_evnt', 'id', false), ('rhb_res', 'id', false), ('rhb_dic', 'id', false), ('k_ev_dic', 'id', true);
