-- A database as the regions run it before korvel: the tables and views the
-- program reads, with the columns and kinds it uses and nothing more. Keys are
-- plain integers that a sequence fills; there is no primary, unique or foreign
-- key anywhere, texts carry no width, and k_login and k_vars have no key at all.
-- Apply to an empty database (psql -v ON_ERROR_STOP=1).

CREATE TABLE prg (
    id      serial,
    okr_id  integer,
    nreg    integer,
    dt      date,
    snils   text,
    lname   text,
    fname   text,
    sname   text,
    bdate   date,
    gndr    integer,
    oivid   integer,
    docnum  text,
    docdt   date,
    prg     integer,
    prgnum  text,
    prgdt   date,
    mseid   text,
    udt     timestamp
);

CREATE TABLE k_person (
    id      serial,
    prgid   integer,
    snils   text,
    lname   text,
    fname   text,
    sname   text,
    bdate   date,
    ptype   integer,
    docid   integer,
    addrid  integer
);

CREATE TABLE k_address (
    id      serial,
    pid     integer,
    afull   text,
    atype   integer,
    place   text,
    street  text,
    house   text,
    appart  text,
    phone   text
);

CREATE TABLE k_doc (
    id       serial,
    pid      integer,
    title    text,
    series   text,
    numb     text,
    issuer   text,
    issuedt  date
);

CREATE TABLE k_ipra_evnt (
    prgid   integer,
    typeid  integer,
    need    boolean,
    pfrom   date,
    pto     date,
    execut  text,
    udt     timestamp
);

CREATE TABLE k_ipra_mo (
    id          serial,
    prgid       integer,
    send_mo     text,
    enddt       date,
    udt         timestamp,
    resp_mo     text,
    resp_mo_id  integer,
    recover     text,
    compens     text
);

CREATE TABLE k_mo_names (
    id     serial,
    rname  text,
    tid    integer,
    tname  text
);

CREATE TABLE rhb_exc (
    id     serial,
    name   text,
    scode  text,
    inn    text,
    ogrn   text,
    udt    timestamp
);

CREATE TABLE k_login (
    login  text,
    passw  text,
    mo_id  integer,
    lvl    integer
);

CREATE TABLE k_vars (
    name  text,
    val   text
);

CREATE TABLE k_evdt (
    id       serial,
    prgid    integer,
    typeid   integer,
    stypeid  integer,
    name     text,
    exid     integer,
    exname   text,
    resid    integer,
    resdesc  text,
    note     text,
    dt       date,
    state    integer,
    dicid    integer
);

CREATE TABLE rhb_evnt (
    id      serial,
    typeid  integer,
    name    text
);

CREATE TABLE rhb_res (
    id      serial,
    name    text,
    shname  text
);

CREATE TABLE rhb_dic (
    id      serial,
    name    text,
    shname  text
);

CREATE TABLE k_ev_dic (
    type     integer,
    subtype  integer,
    evnt     integer
);

CREATE VIEW kv_rhb_dic AS
SELECT d.id, d.name, d.shname, l.type, l.subtype
FROM k_ev_dic l, rhb_dic d
WHERE d.id = l.evnt;

-- The IPRA's state from its events: returned first, then sent, then all accepted.
CREATE VIEW kv_ipra_mo AS
SELECT p.*, m.send_mo, m.enddt, m.resp_mo, m.resp_mo_id,
       (SELECT n.tname FROM k_mo_names n WHERE n.rname = m.send_mo AND n.tid IS NOT NULL
        LIMIT 1) AS ch_send_mo,
       (SELECT n.tid FROM k_mo_names n WHERE n.rname = m.send_mo AND n.tid IS NOT NULL
        LIMIT 1) AS ch_send_mo_id,
       CASE
           WHEN EXISTS (SELECT 1 FROM k_evdt e WHERE e.prgid = p.id AND e.state = 1) THEN 2
           WHEN EXISTS (SELECT 1 FROM k_evdt e WHERE e.prgid = p.id AND e.state = 2) THEN 3
           WHEN EXISTS (SELECT 1 FROM k_evdt e WHERE e.prgid = p.id)
                AND NOT EXISTS (SELECT 1 FROM k_evdt e WHERE e.prgid = p.id AND e.state <> 3)
               THEN 4
           ELSE 1
       END AS state
FROM prg p
LEFT JOIN k_ipra_mo m ON m.prgid = p.id;
