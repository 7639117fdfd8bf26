#pragma once

#include "data/command.h"
#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"
#include "data/read_route.h"

#include <QObject>

namespace korvel {

// The data module: the one connection and every named statement of the
// program, each with its SQL text. Adding a statement is one line below.
// Creating the module opens the connection (throws DbError when it cannot), except in
// database sign-in mode, where the login dialog opens it as the typed login.
class Tdm : public QObject {
    Q_OBJECT
  public:
    explicit Tdm(const ConnectionSettings& settings, QObject* parent = nullptr);
    ~Tdm() override;

    Connection conPg;
    // Reports and their exports: a hot standby when the settings name one (connection/read_dsn).
    ReadRoute reads{conPg};

    // Shared scratch query: each user puts in its own text.
    Query adoqTmp{conPg, u"adoqTmp"_qs, {}};

    // Sign-in (see app/login_check.cpp). Nobody reads k_login's secrets: in shared mode the
    // server checks a proof over its own nonce and ties this server session to the login
    // (data/sign_in_exchange.h). In database mode the server has already checked the
    // password when the connection opened, and adoqSignedIn asks who it is.
    Query adoqSignedIn{conPg, u"adoqSignedIn"_qs,
                       u"select outcome, mo_id, lvl, name, scode, inn, ogrn from "
                       "korvel_signed_in()"_qs};

    // Storing an imported programme.
    Query adoqFindProg{conPg, u"adoqFindProg"_qs, u"select id from prg where mseid=:mseid"_qs};
    Command adocPrgIns{
        conPg, u"adocPrgIns"_qs,
        u"INSERT INTO prg(okr_id, nreg, dt, snils, lname, fname, sname, bdate, gndr, oivid, "
        "docnum, docdt, prg, prgnum, prgdt, mseid, udt) VALUES (1, 44, :dt, :snils, :lname, "
        ":fname, :sname, :bdate, :gndr, 1, :docnum, :docdt, 1, :prgnum, :prgdt, :mseid, "
        "current_timestamp);"_qs};
    Query adoqFindEvnt{conPg, u"adoqFindEvnt"_qs,
                       u"SELECT *, to_char(pto,'DD.MM.YYYY') as strpto from k_ipra_evnt WHERE "
                       "prgid=:prgid AND typeid=:typeid;"_qs};
    Command adocEvntIns{conPg, u"adocEvntIns"_qs,
                        u"INSERT INTO k_ipra_evnt( prgid, typeid, need, pfrom, pto, execut) VALUES "
                        "(:prgid, :typeid, :need, :pfrom, :pto, :execut);"_qs};
    Command adocEvntUpd{conPg, u"adocEvntUpd"_qs,
                        u"UPDATE k_ipra_evnt SET need=:need, pfrom=:pfrom, pto=:pto, "
                        "execut=:execut, udt=current_timestamp WHERE prgid=:prgid AND "
                        "typeid=:typeid;"_qs};
    Query adoqFindMo{conPg, u"adoqFindMo"_qs, u"SELECT * from k_ipra_mo WHERE prgid=:prgid;"_qs};
    Command adocMOins{conPg, u"adocMOins"_qs,
                      u"INSERT INTO k_ipra_mo(prgid, send_mo, enddt) VALUES (:prgid, :send_mo, "
                      ":enddt);"_qs};
    Command adocMoUpd{conPg, u"adocMoUpd"_qs,
                      u"UPDATE k_ipra_mo SET prgid=:prgid, send_mo=:send_mo, enddt=:enddt, "
                      "udt=current_timestamp WHERE id=:id;"_qs};
    Query adoqFindPers{conPg, u"adoqFindPers"_qs,
                       u"select * from k_person where prgid=:prgid and ptype=:ptype"_qs};
    Command adocPersIns{conPg, u"adocPersIns"_qs,
                        u"INSERT INTO k_person (prgid, snils, lname, fname, sname, bdate, ptype, "
                        "docid, addrid) VALUES (:prgid, :snils, :lname, :fname, :sname, :bdate, "
                        ":ptype, :docid, :addrid)"_qs};
    Command adocPersUpd{conPg, u"adocPersUpd"_qs,
                        u"UPDATE k_person SET snils=:snils, lname=:lname, fname=:fname, "
                        "sname=:sname, bdate=:bdate, ptype=:ptype, docid=:docid, addrid=:addrid "
                        "WHERE id=:id"_qs};
    Query adoqFindAddr{conPg, u"adoqFindAddr"_qs,
                       u"select * from k_address where pid=:pid and atype=:atype"_qs};
    Command adocAddrIns{conPg, u"adocAddrIns"_qs,
                        u"INSERT INTO k_address(pid, afull, atype, place, street, appart, phone, "
                        "house) VALUES (:pid, :afull, :atype, :place, :street, :appart, :phone, "
                        ":house)"_qs};
    Command adocAddrUpd{conPg, u"adocAddrUpd"_qs,
                        u"UPDATE k_address SET afull=:afull, place=:place, street=:street, "
                        "appart=:appart, phone=:phone, house=:house WHERE id=:id"_qs};
    Query adoqFindDoc{conPg, u"adoqFindDoc"_qs, u"select * from k_doc where pid=:pid"_qs};
    Command adocDocIns{conPg, u"adocDocIns"_qs,
                       u"INSERT INTO k_doc(pid, title, series, numb, issuer, issuedt) VALUES "
                       "(:pid, :title, :series, :numb, :issuer, :issuedt)"_qs};
    Command adocDocUpd{conPg, u"adocDocUpd"_qs,
                       u"UPDATE k_doc SET title=:title, series=:series, numb=:numb, "
                       "issuer=:issuer, issuedt=:issuedt WHERE id=:id"_qs};
    // All of the above for one record in one request (TPRG::SaveInOneRequest).
    Query adoqStoreIpra{conPg, u"adoqStoreIpra"_qs,
                        u"select prg_id, created from korvel_store_ipra(cast(:file as jsonb))"_qs};

    // Sender-name harvest.
    Query adoqFindRName{conPg, u"adoqFindRName"_qs,
                        u"SELECT rname from k_mo_names WHERE rname=:rname;"_qs};
    Command adocRNameIns{conPg, u"adocRNameIns"_qs,
                         u"INSERT INTO k_mo_names(rname) VALUES (:rname);"_qs};

    // Executor organisations.
    Query adoqExecs{conPg, u"adoqExecs"_qs, u"select * from RHB_EXC order by name;"_qs};
    Command adocExIns{conPg, u"adocExIns"_qs,
                      u"insert into rhb_exc (name, scode, inn, ogrn) values  (:name, :shname, "
                      ":inn, :ogrn)"_qs};
    // Both only while the organisation is as it was read (udt).
    Command adocExUpd{conPg, u"adocExUpd"_qs,
                      u"UPDATE rhb_exc SET name=:name, scode=:shname, inn=:inn, ogrn=:ogrn WHERE "
                      "id=:id AND date_trunc('milliseconds', udt) IS NOT DISTINCT FROM "
                      ":seen_udt;"_qs};
    Command adocExDel{conPg, u"adocExDel"_qs,
                      u"DELETE FROM rhb_exc WHERE id=:id AND date_trunc('milliseconds', udt) IS "
                      "NOT DISTINCT FROM :seen_udt;"_qs};

    // Sender-name correspondence.
    Query adoqEmpTNames{conPg, u"adoqEmpTNames"_qs,
                        u"SELECT * from k_mo_names WHERE tname is NULL;"_qs};
    Query adoqTNames{conPg, u"adoqTNames"_qs,
                     u"(select distinct id as tid, CAST(name as character(350)) as tname from "
                     "rhb_exc where name not LIKE '%пункт%' union select distinct tid, CAST(tname "
                     "as character(350)) from k_mo_names where tid=0) order by tname"_qs};
    // Only a name still unmatched and unchanged since it was listed, and only to an
    // organisation that still exists (tid 0: a name accepted unchanged).
    Command adocSetTname{conPg, u"adocSetTname"_qs,
                         u"UPDATE k_mo_names SET tid=:tid, tname=:tname WHERE id=:id AND tname "
                         "IS NULL AND date_trunc('milliseconds', udt)=:seen_udt AND (:tid=0 OR "
                         "EXISTS (SELECT 1 FROM rhb_exc WHERE id=:tid));"_qs};
    // A name still unmatched and unchanged since it was listed becomes a new organisation
    // of the dictionary and is matched to it, in one statement; otherwise nothing is added.
    Command adocNameAsOrg{
        conPg, u"adocNameAsOrg"_qs,
        u"WITH added AS (INSERT INTO rhb_exc (name, scode, inn, ogrn) SELECT :name, :shname, "
        ":inn, :ogrn WHERE EXISTS (SELECT 1 FROM k_mo_names WHERE id=:id AND tname IS NULL AND "
        "date_trunc('milliseconds', udt)=:seen_udt) RETURNING id, name) UPDATE k_mo_names n SET "
        "tid=a.id, tname=a.name FROM added a WHERE n.id=:id AND n.tname IS NULL AND "
        "date_trunc('milliseconds', n.udt)=:seen_udt;"_qs};
    // Names already matched: their match changed or undone.
    Query adoqMatchedNames{
        conPg, u"adoqMatchedNames"_qs,
        u"SELECT * from k_mo_names WHERE tname is not NULL order by rname, id;"_qs};
    Command adocChangeTname{conPg, u"adocChangeTname"_qs,
                            u"UPDATE k_mo_names SET tid=:tid, tname=:tname WHERE id=:id AND tname "
                            "IS NOT NULL AND date_trunc('milliseconds', udt)=:seen_udt AND (:tid=0 "
                            "OR EXISTS (SELECT 1 FROM rhb_exc WHERE id=:tid));"_qs};
    Command adocUndoTname{conPg, u"adocUndoTname"_qs,
                          u"UPDATE k_mo_names SET tid=NULL, tname=NULL WHERE id=:id AND tname IS "
                          "NOT NULL AND date_trunc('milliseconds', udt)=:seen_udt;"_qs};

    // The work-list counts and a person's other IPRAs of both list pages;
    // their texts are made by the lists (src/lists).
    Query adoqWorkCounts{conPg, u"adoqWorkCounts"_qs, {}};
    Query adoqPersonIpras{conPg, u"adoqPersonIpras"_qs, {}};

    // Distribution.
    Query adoqDistrIpra{conPg, u"adoqDistrIpra"_qs,
                        u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt from kv_ipra_mo "
                        "where resp_mo_id is null and not closed order by prgdt"_qs};
    // Only while the IPRA's row is as the list showed it: the same responsible
    // organisation (0 for none) and udt.
    Command adocDistrSetRespMo{conPg, u"adocDistrSetRespMo"_qs,
                               u"UPDATE k_ipra_mo SET  resp_mo=:resp_mo, resp_mo_id=:resp_mo_id "
                               "WHERE prgid=:prgid AND coalesce(resp_mo_id, 0)=:seen_resp_mo_id "
                               "AND date_trunc('milliseconds', udt) IS NOT DISTINCT FROM "
                               ":seen_udt;"_qs};
    Query adoqDistrDoc{conPg, u"adoqDistrDoc"_qs,
                       u"SELECT k_doc.*, k_person.ptype,k_person.lname,k_person.fname,"
                       "k_person.sname FROM public.k_doc INNER JOIN public.k_person ON "
                       "k_person.id = k_doc.pid INNER JOIN public.prg ON k_person.prgid=prg.id "
                       "WHERE k_person.prgid=:prgid"_qs};
    Query adoqDistrAddr{conPg, u"adoqDistrAddr"_qs,
                        u"SELECT atype,afull,phone FROM k_address INNER JOIN k_person ON "
                        "k_person.id = k_address.pid INNER JOIN prg ON prg.id = k_person.prgid "
                        "WHERE k_person.prgid=:prgid"_qs};

    // Loading a case and its recorded events.
    Query adoqFingProgId{conPg, u"adoqFingProgId"_qs, u"select * from prg where id=:id"_qs};
    Query adoqFindAddrExp{conPg, u"adoqFindAddrExp"_qs,
                          u"select * from k_address where pid=:pid"_qs};
    // A case in three reads instead of one a row kind and person: the programme row with its
    // sender row, its event groups in the order of the tabs, and both persons with their
    // addresses (part 1, in type order) and documents (part 2).
    Query adoqCaseRow{conPg, u"adoqCaseRow"_qs,
                      u"select p.*, m.send_mo, m.recover, m.compens from prg p left join "
                      "k_ipra_mo m on m.prgid = p.id where p.id=:id"_qs};
    Query adoqCaseGroups{conPg, u"adoqCaseGroups"_qs,
                         u"SELECT *, to_char(pto,'DD.MM.YYYY') as strpto from k_ipra_evnt WHERE "
                         "prgid=:prgid AND typeid in (2, 3, 4, 99) order by case typeid when 2 "
                         "then 1 when 3 then 2 when 4 then 3 else 4 end"_qs};
    Query adoqCasePersons{
        conPg, u"adoqCasePersons"_qs,
        u"with pp as (select id, ptype, lname, fname, sname from k_person where prgid=:prgid "
        "and ptype in (0, 1)) "
        "select ptype, id as person_id, 0 as part, 0 as ord, lname, fname, sname, "
        "null::integer as atype, null::varchar(150) as afull, null::varchar(20) as phone, "
        "null::varchar(30) as title, null::varchar(30) as series, null::varchar(30) as numb, "
        "null::varchar(150) as issuer, null::date as issuedt from pp "
        "union all select pp.ptype, pp.id, 1, a.atype, null, null, null, a.atype, a.afull, "
        "a.phone, null, null, null, null, null from k_address a join pp on pp.id = a.pid "
        "union all select pp.ptype, pp.id, 2, d.id, null, null, null, null, null, null, "
        "d.title, d.series, d.numb, d.issuer, d.issuedt from k_doc d join pp on pp.id = d.pid "
        "order by ptype, part, ord"_qs};
    Query adoqEvDetPrg{conPg, u"adoqEvDetPrg"_qs,
                       u"select * from k_evdt where prgid=:prgid order by id"_qs};
    // An event is written only while its case is still the responsibility of the
    // organisation it was shown for, and a stored one only while it is as it was read
    // (state and udt): otherwise nothing is touched.
    Command adocEvDetIns{conPg, u"adocEvDetIns"_qs,
                         u"INSERT INTO k_evdt( prgid, typeid, stypeid, name, exid, exname, resid, "
                         "resdesc,  note, dt, state,dicid) SELECT :prgid, :typeid, :stypeid, "
                         ":name, :exid, :exname, :resid, :resdesc, :note, :dt, :state,:dicid "
                         "WHERE EXISTS (SELECT 1 FROM k_ipra_mo WHERE prgid=:prgid AND "
                         "resp_mo_id=:resp_mo_id);"_qs};
    Command adocEvDetUpd{conPg, u"adocEvDetUpd"_qs,
                         u"UPDATE k_evdt SET name=:name, exid=:exid, exname=:exname, "
                         "resid=:resid, resdesc=:resdesc, note=:note, dt=:dt, state=:state, "
                         "dicid=:dicid WHERE id=:id AND state=:seen_state AND "
                         "date_trunc('milliseconds', udt)=:seen_udt AND prgid IN (SELECT prgid "
                         "FROM k_ipra_mo WHERE resp_mo_id=:resp_mo_id)"_qs};
    Command adocEvDetDel{conPg, u"adocEvDetDel"_qs,
                         u"DELETE FROM k_evdt WHERE id=:id AND state=:seen_state AND "
                         "date_trunc('milliseconds', udt)=:seen_udt AND prgid IN (SELECT prgid "
                         "FROM k_ipra_mo WHERE resp_mo_id=:resp_mo_id)"_qs};

    // Returns: the reviewer's return of a sent event and its reason in one statement (both
    // or neither), under the same conditions as any write of the event; the reasons of an
    // IPRA's events, oldest first.
    Command adocEvReturn{
        conPg, u"adocEvReturn"_qs,
        u"WITH r AS (UPDATE k_evdt SET state=1 WHERE id=:id AND state=2 AND state=:seen_state "
        "AND date_trunc('milliseconds', udt)=:seen_udt AND prgid IN (SELECT prgid FROM k_ipra_mo "
        "WHERE resp_mo_id=:resp_mo_id) RETURNING id, prgid, typeid) INSERT INTO k_return(prgid, "
        "typeid, evid, reason) SELECT prgid, typeid, id, :reason FROM r"_qs};
    Query adoqEvReturns{conPg, u"adoqEvReturns"_qs,
                        u"select evid, reason, at, login from k_return where prgid=:prgid and "
                        "evid is not null order by id"_qs};

    // Results of the prescribed groups and the outcome of an IPRA: written, as events are,
    // only while the case is the organisation's it was shown for and a stored row is as it
    // was read; the reviewer's return writes the state and the reason in one statement.
    // (Their reasons' dictionary is records/reason_dictionary.)
    Query adoqGroupResults{conPg, u"adoqGroupResults"_qs,
                           u"select id, prgid, typeid, done, reason_id, dt, note, state, udt from "
                           "k_group_result where prgid=:prgid order by typeid"_qs};
    Command adocGroupResultIns{
        conPg, u"adocGroupResultIns"_qs,
        u"INSERT INTO k_group_result(prgid, typeid, done, reason_id, dt, note, state) SELECT "
        ":prgid, :typeid, :done, CAST(:reason_id AS integer), :dt, :note, :state WHERE EXISTS "
        "(SELECT 1 FROM "
        "k_ipra_mo WHERE prgid=:prgid AND resp_mo_id=:resp_mo_id)"_qs};
    Command adocGroupResultUpd{
        conPg, u"adocGroupResultUpd"_qs,
        u"UPDATE k_group_result SET done=:done, reason_id=CAST(:reason_id AS integer), dt=:dt, "
        "note=:note, "
        "state=:state WHERE id=:id AND state=:seen_state AND date_trunc('milliseconds', "
        "udt)=:seen_udt AND prgid IN (SELECT prgid FROM k_ipra_mo WHERE "
        "resp_mo_id=:resp_mo_id)"_qs};
    Command adocGroupResultReturn{
        conPg, u"adocGroupResultReturn"_qs,
        u"WITH r AS (UPDATE k_group_result SET state=1 WHERE id=:id AND state=2 AND "
        "state=:seen_state AND date_trunc('milliseconds', udt)=:seen_udt AND prgid IN (SELECT "
        "prgid FROM k_ipra_mo WHERE resp_mo_id=:resp_mo_id) RETURNING prgid, typeid) INSERT "
        "INTO k_return(prgid, typeid, reason) SELECT prgid, typeid, :reason FROM r"_qs};
    // The reviewer's acceptance writes the state alone (the reviewer has no right on the rest).
    Command adocGroupResultAccept{
        conPg, u"adocGroupResultAccept"_qs,
        u"UPDATE k_group_result SET state=3 WHERE id=:id AND state=2 AND state=:seen_state AND "
        "date_trunc('milliseconds', udt)=:seen_udt AND prgid IN (SELECT prgid FROM k_ipra_mo "
        "WHERE resp_mo_id=:resp_mo_id)"_qs};
    Command adocOutcomeAccept{
        conPg, u"adocOutcomeAccept"_qs,
        u"UPDATE k_outcome SET state=3 WHERE id=:id AND state=2 AND state=:seen_state AND "
        "date_trunc('milliseconds', udt)=:seen_udt AND prgid IN (SELECT prgid FROM k_ipra_mo "
        "WHERE resp_mo_id=:resp_mo_id)"_qs};
    // The latest returns of an IPRA's group results (their type) and outcome (type 0).
    Query adoqResultReturns{conPg, u"adoqResultReturns"_qs,
                            u"select typeid, reason, at, login from k_return where prgid=:prgid "
                            "and evid is null order by id"_qs};
    Query adoqOutcome{conPg, u"adoqOutcome"_qs,
                      u"select id, prgid, recover, compens, note, state, udt from k_outcome "
                      "where prgid=:prgid"_qs};
    Command adocOutcomeIns{
        conPg, u"adocOutcomeIns"_qs,
        u"INSERT INTO k_outcome(prgid, recover, compens, note, state) SELECT :prgid, :recover, "
        ":compens, :note, :state WHERE EXISTS (SELECT 1 FROM k_ipra_mo WHERE prgid=:prgid AND "
        "resp_mo_id=:resp_mo_id)"_qs};
    Command adocOutcomeUpd{
        conPg, u"adocOutcomeUpd"_qs,
        u"UPDATE k_outcome SET recover=:recover, compens=:compens, note=:note, state=:state "
        "WHERE id=:id AND state=:seen_state AND date_trunc('milliseconds', udt)=:seen_udt AND "
        "prgid IN (SELECT prgid FROM k_ipra_mo WHERE resp_mo_id=:resp_mo_id)"_qs};
    // The outcome's returns carry the type 0.
    Command adocOutcomeReturn{
        conPg, u"adocOutcomeReturn"_qs,
        u"WITH r AS (UPDATE k_outcome SET state=1 WHERE id=:id AND state=2 AND "
        "state=:seen_state AND date_trunc('milliseconds', udt)=:seen_udt AND prgid IN (SELECT "
        "prgid FROM k_ipra_mo WHERE resp_mo_id=:resp_mo_id) RETURNING prgid) INSERT INTO "
        "k_return(prgid, typeid, reason) SELECT prgid, 0, :reason FROM r"_qs};

    // Execution page.
    Query adoqOrgIpra{conPg, u"adoqOrgIpra"_qs,
                      u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt from kv_ipra_mo where "
                      "resp_mo_id=:resp_mo_id\n--and state=:state\norder by prgdt desc"_qs};
    Query adoqFindRes{conPg, u"adoqFindRes"_qs, u"select * from rhb_res where id=:id"_qs};
    // «История»: the audit rows of one IPRA, newest first, with the dictionary name of an
    // event that has one; the server gives them to the levels that may read them
    // (db/access.sql).
    Query adoqIpraHistory{conPg, u"adoqIpraHistory"_qs,
                          u"select at, db_user, login, tbl, op, old, new, dicname from "
                          "korvel_ipra_history(:prgid)"_qs};

    // Event-name dictionary.
    Query adoqEvExec{conPg, u"adoqEvExec"_qs,
                     u"select distinct exname from k_evdt where exname<>'' order by exname"_qs};
    Query adoqEvDic{conPg, u"adoqEvDic"_qs, u"select * from kv_rhb_dic order by name"_qs};
    Query adoqEvDicTyped{conPg, u"adoqEvDicTyped"_qs,
                         u"select * from kv_rhb_dic where type=:type and subtype=:subtype order "
                         "by name"_qs};
    Query adoqEvNmUsed{conPg, u"adoqEvNmUsed"_qs,
                       u"select distinct name from k_evdt where name<>'' and typeid=:typeid and "
                       "stypeid=:stypeid"_qs};
    Command adocEvDicIns{conPg, u"adocEvDicIns"_qs,
                         u"INSERT INTO rhb_dic(name, shname) VALUES (:name, :shname);"_qs};
    // The link of the entry this session inserted last, never the table's
    // highest id (another workstation may have inserted one since).
    Command adocEvDicLink{conPg, u"adocEvDicLink"_qs,
                          u"INSERT INTO k_ev_dic(type, subtype, evnt) VALUES (:type, :subtype, "
                          "currval(pg_get_serial_sequence('rhb_dic', 'id')));"_qs};

    // Event grids.
    Query adoqEvSubType{conPg, u"adoqEvSubType"_qs,
                        u"select * from rhb_evnt where typeid=:typeid order by id"_qs};
    Query adoqEvSubTypes{conPg, u"adoqEvSubTypes"_qs, u"select * from rhb_evnt order by id"_qs};
    Query adoqRes{conPg, u"adoqRes"_qs, u"select * from rhb_res order by id"_qs};

    // Data sources of the grids.
    DataSource dsExecs{adoqExecs};
    DataSource dsEmpNames{adoqEmpTNames};
    DataSource dsTNames{adoqTNames};
    DataSource dsMatchedNames{adoqMatchedNames};
    DataSource dsDistrIpra{adoqDistrIpra};
    DataSource dsOrgIpra{adoqOrgIpra};
};

// The program's one data module, set while a Tdm exists.
// The data module of this thread: the program's own on the GUI thread, a worker's own on a
// thread that stores files beside it (each with its own connection).
extern thread_local Tdm* dm;

}  // namespace korvel
