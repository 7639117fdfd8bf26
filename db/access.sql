-- Who may see and change what in a korvel database: the signed-in login of
-- each server session, the rights of the level groups, row-level security,
-- the administration functions and the audit trail. Roles: db/roles.sql.
--
-- Idempotent; applied by db/provision.sh after schema.sql, in the same
-- transaction, by a superuser. Every object ends up owned by korvel_owner.
--
-- The level rules live in the policies below, keyed by the login the server
-- session signed in as (korvel_me), so they hold alike for the shared
-- account and for the roles of database sign-in mode. The group grants say
-- the same per table and column once more for database mode.

SET client_min_messages = warning;

-- === The signed-in login ===================================================

-- A secret as PostgreSQL keeps role passwords: SCRAM-SHA-256$iterations:salt$StoredKey:ServerKey.
CREATE OR REPLACE FUNCTION korvel_is_secret(v text) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT coalesce(v ~ '^SCRAM-SHA-256\$[0-9]{1,7}:[A-Za-z0-9+/]+=*\$[A-Za-z0-9+/]+=*:[A-Za-z0-9+/]+=*$',
                    false)
$$;

-- The login of this server session: the one the shared account signed in as
-- (k_session: this backend, its start, and the token in its own state), otherwise, for a
-- role of database mode, the login of the role's own name. Nothing the client can set takes
-- part (a token it sets is worth nothing without its hash). A switched-off login is nobody,
-- and so is one without an organisation or of a level not in use (the dialog refuses them;
-- the database does as well). It reads this backend's own id, so it runs in
-- the leader of a parallel plan only (PARALLEL RESTRICTED): the policies read it once, in an
-- InitPlan, and the workers of a parallel scan get the value from there.
-- In PL/pgSQL, whose statements keep their plans for the session: the triggers call it for
-- every row they write, and an SQL function called from a trigger's statement plans its
-- body again on each call (some 0.2 ms, the larger part of writing a row). No row found
-- gives NULLs, as the empty result did to every caller.
CREATE OR REPLACE FUNCTION korvel_me(OUT login text, OUT lvl integer, OUT mo_id integer)
LANGUAGE plpgsql STABLE SECURITY DEFINER PARALLEL RESTRICTED SET search_path = pg_catalog, public AS $$
#variable_conflict use_column
BEGIN
    SELECT l.login, l.lvl, l.mo_id INTO login, lvl, mo_id
    FROM public.k_login l
    WHERE l.active AND l.mo_id IS NOT NULL AND l.lvl IN (0, 5, 8, 10)
      AND l.id = coalesce(
          (SELECT s.login_id FROM public.k_session s
           WHERE s.pid = pg_catalog.pg_backend_pid()
             AND s.token_hash = pg_catalog.sha256(pg_catalog.convert_to(
                     pg_catalog.current_setting('korvel.session', true), 'UTF8'))
             AND s.backend_start = (SELECT a.backend_start
                                    FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a)),
          (SELECT d.id FROM public.k_login d
           WHERE d.login = session_user::text AND session_user::text <> 'korvel_app'
           ORDER BY d.id LIMIT 1));
END
$$;

CREATE OR REPLACE FUNCTION korvel_level() RETURNS integer
LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN (SELECT m.lvl FROM public.korvel_me() m);
END
$$;

CREATE OR REPLACE FUNCTION korvel_org() RETURNS integer
LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN (SELECT m.mo_id FROM public.korvel_me() m);
END
$$;

-- === Sign-in exchange (shared mode) =========================================
--
-- 1. korvel_sign_in_salt(login): the salt and iteration count of the login's
--    secret and a fresh nonce for this attempt. An unknown login, or one whose
--    stored value is not a secret, gets a salt made from the server's own key:
--    the same answer on every call, and nothing tells it from a real one.
-- 2. korvel_sign_in(login, proof): the proof is ClientKey XOR
--    HMAC(StoredKey, "korvel sign-in,<login>,<nonce>") — the shape of SCRAM's
--    ClientProof, so a proof seen once is worth nothing for another nonce. The
--    verdict is kept, not told: it is read with korvel_sign_in_result() in a
--    later transaction, so an attempt rolled back tells nothing, and one that
--    told something has been counted. Failures are counted per login name and
--    per client address; past a few, each answer waits longer, and past ten a
--    login name is locked for a while (korvel admin unlock lifts it).
-- 3. korvel_sign_in_result(): the outcome. On success a random token goes into
--    this session's own state (korvel.session, which DISCARD ALL resets) and
--    only its hash into k_session.

CREATE OR REPLACE FUNCTION korvel_xor(a bytea, b bytea) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
DECLARE
    r bytea := a;
BEGIN
    FOR i IN 0 .. length(a) - 1 LOOP
        r := set_byte(r, i, get_byte(a, i) # get_byte(b, i % length(b)));
    END LOOP;
    RETURN r;
END
$$;

-- HMAC-SHA-256 (RFC 2104), for keys of at most 64 bytes.
CREATE OR REPLACE FUNCTION korvel_hmac(k bytea, m bytea) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, public AS $$
DECLARE
    key bytea := k || decode(repeat('00', 64 - length(k)), 'hex');
BEGIN
    RETURN sha256(public.korvel_xor(key, '\x5c'::bytea)
                  || sha256(public.korvel_xor(key, '\x36'::bytea) || m));
END
$$;

-- PBKDF2-HMAC-SHA-256, one block: SCRAM's SaltedPassword. Some 10 ms for 4096 rounds.
CREATE OR REPLACE FUNCTION korvel_pbkdf2(pw bytea, salt bytea, rounds integer) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, public AS $$
DECLARE
    k bytea := CASE WHEN length(pw) > 64 THEN sha256(pw) ELSE pw END;
    ki bytea;
    ko bytea;
    u bytea;
    acc bit(256);
    r text := '';
BEGIN
    k := k || decode(repeat('00', 64 - length(k)), 'hex');
    ki := public.korvel_xor(k, '\x36'::bytea);
    ko := public.korvel_xor(k, '\x5c'::bytea);
    u := sha256(ko || sha256(ki || salt || '\x00000001'::bytea));
    acc := ('x' || encode(u, 'hex'))::bit(256);
    FOR i IN 2 .. rounds LOOP
        u := sha256(ko || sha256(ki || u));
        acc := acc # ('x' || encode(u, 'hex'))::bit(256);
    END LOOP;
    FOR i IN 0 .. 31 LOOP
        r := r || lpad(to_hex(substring(acc FROM i * 8 + 1 FOR 8)::integer), 2, '0');
    END LOOP;
    RETURN decode(r, 'hex');
END
$$;

-- Random bytes from the server's strong source.
CREATE OR REPLACE FUNCTION korvel_random_bytes() RETURNS bytea
LANGUAGE sql VOLATILE SET search_path = pg_catalog AS $$
    SELECT decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''), 'hex')
$$;

-- The client's address as the server sees it ('local' for a unix socket).
CREATE OR REPLACE FUNCTION korvel_client_source() RETURNS text
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    SELECT coalesce(host(inet_client_addr()), 'local')
$$;

-- What an attempt is checked against: the login's StoredKey, or one made up.
CREATE OR REPLACE FUNCTION korvel_sign_in_stored(p_login text, OUT salt text, OUT iterations integer,
                                                 OUT stored bytea, OUT usable boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    v text;
    key bytea := (SELECT k FROM public.k_sign_in_key);
BEGIN
    SELECT l.passw INTO v FROM public.k_login l
    WHERE l.login = p_login AND l.active ORDER BY l.id LIMIT 1;
    usable := public.korvel_is_secret(v);
    IF usable THEN
        iterations := split_part(split_part(v, '$', 2), ':', 1)::integer;
        salt := split_part(split_part(v, '$', 2), ':', 2);
        stored := decode(split_part(split_part(v, '$', 3), ':', 1), 'base64');
    ELSE
        iterations := 4096;
        salt := encode(substring(public.korvel_hmac(key, convert_to('salt,' || coalesce(p_login, ''), 'UTF8'))
                                 FROM 1 FOR 16), 'base64');
        stored := public.korvel_hmac(key, convert_to('stored,' || coalesce(p_login, ''), 'UTF8'));
    END IF;
END
$$;

-- The earlier form (no nonce) goes; the current one is replaced in place.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_proc WHERE oid = to_regprocedure('public.korvel_sign_in_salt(text)')
               AND NOT ('nonce' = ANY (coalesce(proargnames, '{}')))) THEN
        DROP FUNCTION public.korvel_sign_in_salt(text);
    END IF;
END
$$;
CREATE OR REPLACE FUNCTION korvel_sign_in_salt(p_login text, OUT salt text, OUT iterations integer,
                                    OUT nonce text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    s record;
    tag text := encode(public.korvel_random_bytes(), 'hex');
    n bytea := public.korvel_random_bytes();
BEGIN
    SELECT * INTO s FROM public.korvel_sign_in_stored(p_login);
    -- This session's open attempt and those of ended or stale sessions end here.
    -- (By pid alone: the start of another account's sessions is hidden from the owner, and
    -- a row left to a reused pid is bound to a tag that session does not hold.)
    DELETE FROM public.k_sign_in_challenge c
    WHERE c.pid = pg_backend_pid() OR c.issued < clock_timestamp() - interval '5 minutes'
       OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a WHERE a.pid = c.pid);
    DELETE FROM public.k_sign_in_failure f
    WHERE f.last_failure < clock_timestamp() - interval '1 day'
      AND coalesce(f.locked_until < clock_timestamp(), true);
    PERFORM set_config('korvel.challenge', tag, false);
    INSERT INTO public.k_sign_in_challenge (pid, backend_start, tag_hash, login, source, nonce)
    VALUES (pg_backend_pid(),
            (SELECT a.backend_start FROM pg_catalog.pg_stat_get_activity(pg_backend_pid()) a),
            sha256(convert_to(tag, 'UTF8')), coalesce(p_login, ''), public.korvel_client_source(), n);
    salt := s.salt;
    iterations := s.iterations;
    nonce := encode(n, 'base64');
END
$$;

-- This session's open attempt, when its tag is in the session's own state.
CREATE OR REPLACE FUNCTION korvel_sign_in_open() RETURNS public.k_sign_in_challenge
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT c.* FROM public.k_sign_in_challenge c
    WHERE c.pid = pg_backend_pid()
      AND c.tag_hash = sha256(convert_to(current_setting('korvel.challenge', true), 'UTF8'))
      AND c.issued >= clock_timestamp() - interval '5 minutes'
$$;

-- Counts one failure of who; after p_lock_after, locks it for a quarter of an hour. A
-- count starts again after p_quiet without failures, so that the typing slips of an office
-- behind one address do not add up to a delay for good.
DROP FUNCTION IF EXISTS korvel_sign_in_count(text, integer);
CREATE OR REPLACE FUNCTION korvel_sign_in_count(p_who text, p_lock_after integer,
                                                p_quiet interval) RETURNS void
LANGUAGE sql VOLATILE SET search_path = pg_catalog, public AS $$
    INSERT INTO public.k_sign_in_failure AS f (who, failures) VALUES (p_who, 1)
    ON CONFLICT (who) DO UPDATE
        SET failures = CASE WHEN f.last_failure < clock_timestamp() - p_quiet THEN 1
                            ELSE f.failures + 1 END,
            last_failure = clock_timestamp(),
            locked_until = CASE WHEN p_lock_after > 0 AND f.last_failure >= clock_timestamp() - p_quiet
                                     AND f.failures + 1 >= p_lock_after
                                THEN clock_timestamp() + interval '15 minutes' ELSE f.locked_until END;
$$;

DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_proc WHERE oid = to_regprocedure('public.korvel_sign_in(text, text)')
               AND prorettype <> 'void'::regtype) THEN
        DROP FUNCTION public.korvel_sign_in(text, text);
    END IF;
END
$$;
CREATE OR REPLACE FUNCTION korvel_sign_in(p_login text, p_proof text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    c public.k_sign_in_challenge;
    s record;
    proof bytea;
    key bytea;
    right_proof boolean;
    login_failures integer;
    source_failures integer;
    is_locked boolean;
    stored bytea;
    v text;
    plain boolean;
    salted bytea;
    computed bytea;
    matches boolean;
BEGIN
    c := public.korvel_sign_in_open();
    IF c.pid IS NULL OR c.login <> coalesce(p_login, '') OR c.answered_xid IS NOT NULL THEN
        RAISE EXCEPTION 'Нет начатой попытки входа этого логина: начните вход заново'
            USING ERRCODE = '28000';
    END IF;
    -- The counters are locked for the length of the answer, so that attempts of one
    -- login name wait for one another instead of racing past the delay.
    INSERT INTO public.k_sign_in_failure (who, failures) VALUES ('login:' || c.login, 0), ('source:' || c.source, 0)
    ON CONFLICT DO NOTHING;
    SELECT f.failures, coalesce(f.locked_until > clock_timestamp(), false)
      INTO login_failures, is_locked
      FROM public.k_sign_in_failure f WHERE f.who = 'login:' || c.login FOR UPDATE;
    SELECT f.failures INTO source_failures
      FROM public.k_sign_in_failure f WHERE f.who = 'source:' || c.source FOR UPDATE;
    IF is_locked THEN
        -- A locked name is refused whatever the proof, at once: an answer that cannot
        -- tell anything needs no delay, and is not counted.
        UPDATE public.k_sign_in_challenge SET verdict = false, locked = true,
               answered_xid = pg_current_xact_id() WHERE pid = c.pid;
        RETURN;
    END IF;
    PERFORM pg_sleep(least(greatest(0.05 * 2 ^ (login_failures - 3), 0.05 * 2 ^ (source_failures - 20)), 2.0)
                     * (login_failures >= 3 OR source_failures >= 20)::integer);
    SELECT * INTO s FROM public.korvel_sign_in_stored(c.login);
    stored := s.stored;
    -- A clear-text value (of an older database) is checked as a secret would be, by working
    -- out the secret under the made-up salt; every other attempt does the same work on a
    -- stand-in, so that the time taken tells nothing either.
    SELECT l.passw INTO v FROM public.k_login l
    WHERE l.login = c.login AND l.active ORDER BY l.id LIMIT 1;
    plain := v IS NOT NULL AND NOT s.usable AND v !~ '^\$argon2';
    salted := public.korvel_pbkdf2(
        convert_to(normalize(CASE WHEN plain THEN v ELSE 'stand-in,' || c.login END, NFKC), 'UTF8'),
        decode(s.salt, 'base64'), s.iterations);
    computed := sha256(public.korvel_hmac(salted, convert_to('Client Key', 'UTF8')));
    IF plain THEN
        stored := computed;
    END IF;
    BEGIN
        proof := decode(p_proof, 'base64');
    EXCEPTION WHEN others THEN
        proof := NULL;
    END;
    IF proof IS NULL OR length(proof) <> 32 THEN
        proof := decode(repeat('00', 32), 'hex');
    END IF;
    -- The same work on every path: the check runs against a made-up key as well.
    matches := sha256(public.korvel_xor(proof, public.korvel_hmac(stored,
                   convert_to('korvel sign-in,' || c.login || ',' || encode(c.nonce, 'base64'),
                              'UTF8')))) = stored;
    right_proof := (s.usable OR plain) AND matches;
    IF NOT right_proof THEN
        PERFORM public.korvel_sign_in_count('login:' || c.login, 10, interval '1 hour');
        PERFORM public.korvel_sign_in_count('source:' || c.source, 0, interval '15 minutes');
    END IF;
    UPDATE public.k_sign_in_challenge SET verdict = right_proof, locked = false,
           answered_xid = pg_current_xact_id() WHERE pid = c.pid;
END
$$;

-- The outcome of this session's answered attempt: accepted, no-match, locked, or
-- not-authorised (a right password of a login without organisation). A login of a level
-- not in use is accepted with its level, which the program refuses by name; korvel_me()
-- gives it no rights whatever.
CREATE OR REPLACE FUNCTION korvel_sign_in_result()
RETURNS TABLE (outcome text, mo_id integer, lvl integer, name text, scode text, inn text,
               ogrn text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    c public.k_sign_in_challenge;
    l public.k_login%ROWTYPE;
    token text;
BEGIN
    c := public.korvel_sign_in_open();
    IF c.pid IS NULL OR c.answered_xid IS NULL OR c.answered_xid = pg_current_xact_id() THEN
        RAISE EXCEPTION 'Ответ на попытку входа ещё не записан: начните вход заново'
            USING ERRCODE = '28000';
    END IF;
    DELETE FROM public.k_sign_in_challenge WHERE pid = c.pid;
    PERFORM set_config('korvel.challenge', '', false);
    -- This backend's earlier sign-in ends here, and so do those of ended backends (by pid
    -- alone, as above: a row left to a reused pid has a token nobody holds).
    DELETE FROM public.k_session s
    WHERE s.pid = pg_backend_pid()
       OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity a WHERE a.pid = s.pid);
    PERFORM set_config('korvel.session', '', false);
    IF c.locked THEN
        RETURN QUERY SELECT 'locked'::text, NULL::integer, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text;
        RETURN;
    END IF;
    IF NOT c.verdict THEN
        RETURN QUERY SELECT 'no-match'::text, NULL::integer, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text;
        RETURN;
    END IF;
    DELETE FROM public.k_sign_in_failure WHERE who = 'login:' || c.login;
    SELECT * INTO l FROM public.k_login k WHERE k.login = c.login AND k.active ORDER BY k.id LIMIT 1;
    IF NOT public.korvel_is_secret(l.passw) THEN
        -- The right password of a clear-text value: now it may say what mends it.
        RETURN QUERY SELECT 'not-hashed'::text, NULL::integer, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text;
        RETURN;
    END IF;
    IF l.mo_id IS NULL THEN
        RETURN QUERY SELECT 'not-authorised'::text, NULL::integer, l.lvl, NULL::text,
                            NULL::text, NULL::text, NULL::text;
        RETURN;
    END IF;
    token := encode(public.korvel_random_bytes(), 'hex');
    PERFORM set_config('korvel.session', token, false);
    INSERT INTO public.k_session (pid, backend_start, login_id, token_hash)
    VALUES (pg_backend_pid(),
            (SELECT a.backend_start FROM pg_catalog.pg_stat_get_activity(pg_backend_pid()) a),
            l.id, sha256(convert_to(token, 'UTF8')));
    RETURN QUERY SELECT 'accepted'::text, l.mo_id, l.lvl, e.name, e.scode, e.inn, e.ogrn
                 FROM public.rhb_exc e WHERE e.id = l.mo_id;
END
$$;

-- Ends this session's sign-in (the program, when the connection turns out to be shared).
CREATE OR REPLACE FUNCTION korvel_sign_out() RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    DELETE FROM public.k_session WHERE pid = pg_backend_pid();
    PERFORM set_config('korvel.session', '', false);
END
$$;

-- Lifts the lock of a login name (korvel admin unlock); true when there was one.
CREATE OR REPLACE FUNCTION korvel_unlock_login(p_login text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    was boolean;
BEGIN
    PERFORM public.korvel_admin_check();
    DELETE FROM public.k_sign_in_failure WHERE who = 'login:' || p_login
    RETURNING coalesce(locked_until > clock_timestamp(), false) INTO was;
    RETURN coalesce(was, false);
END
$$;

-- The login this session is signed in as, in the same form as korvel_sign_in;
-- what database mode asks once the server has checked the password.
CREATE OR REPLACE FUNCTION korvel_signed_in()
RETURNS TABLE (outcome text, mo_id integer, lvl integer, name text, scode text, inn text,
               ogrn text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    l public.k_login%ROWTYPE;
BEGIN
    -- The session's login even where korvel_me() names nobody (no organisation), so that
    -- the answer can say why.
    SELECT k.* INTO l FROM public.k_login k
    WHERE k.active
      AND k.login = coalesce((SELECT m.login FROM public.korvel_me() m),
                             CASE WHEN session_user::text <> 'korvel_app' THEN session_user::text END)
    ORDER BY k.id LIMIT 1;
    IF NOT FOUND THEN
        RETURN QUERY SELECT 'no-match'::text, NULL::integer, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text;
    ELSIF l.passw ~ '^\$argon2' THEN
        RETURN QUERY SELECT 'old-hash'::text, NULL::integer, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text;
    ELSIF NOT public.korvel_is_secret(l.passw) THEN
        RETURN QUERY SELECT 'not-hashed'::text, NULL::integer, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text;
    ELSIF l.mo_id IS NULL THEN
        RETURN QUERY SELECT 'not-authorised'::text, NULL::integer, l.lvl, NULL::text,
                            NULL::text, NULL::text, NULL::text;
    ELSE
        RETURN QUERY SELECT 'accepted'::text, l.mo_id, l.lvl, e.name, e.scode, e.inn, e.ogrn
                     FROM public.rhb_exc e WHERE e.id = l.mo_id;
    END IF;
END
$$;

-- === Administration (korvel admin …) ========================================

-- A secret travels to the server masked with a one-time pad, so that no statement log
-- (log_statement, the parameters of a failed statement) ever holds it: the pad is made
-- here and kept in this session's own state, which no log shows; the program asks for it,
-- masks StoredKey and ServerKey with it, and the function that takes the secret unmasks it
-- (once: the pad is gone after). Salt and iteration count are public anyway.
CREATE OR REPLACE FUNCTION korvel_secret_pad() RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    pad bytea := public.korvel_random_bytes() || public.korvel_random_bytes();
BEGIN
    PERFORM set_config('korvel.pad', encode(pad, 'hex'), false);
    RETURN encode(pad, 'base64');
END
$$;

CREATE OR REPLACE FUNCTION korvel_unmask_secret(p_masked text) RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public AS $$
DECLARE
    pad bytea;
    stored bytea;
    server bytea;
BEGIN
    BEGIN
        pad := decode(current_setting('korvel.pad', true), 'hex');
    EXCEPTION WHEN others THEN
        pad := NULL;
    END;
    PERFORM set_config('korvel.pad', '', false);
    IF pad IS NULL OR length(pad) <> 64 OR NOT public.korvel_is_secret(p_masked) THEN
        RAISE EXCEPTION 'Пароль передан не в виде хеша под одноразовой маской'
            USING ERRCODE = '22023';
    END IF;
    stored := decode(split_part(split_part(p_masked, '$', 3), ':', 1), 'base64');
    server := decode(split_part(split_part(p_masked, '$', 3), ':', 2), 'base64');
    IF length(stored) <> 32 OR length(server) <> 32 THEN
        RAISE EXCEPTION 'Пароль передан не в виде хеша под одноразовой маской'
            USING ERRCODE = '22023';
    END IF;
    RETURN format('SCRAM-SHA-256$%s$%s:%s', split_part(p_masked, '$', 2),
                  encode(public.korvel_xor(stored, substring(pad FROM 1 FOR 32)), 'base64'),
                  encode(public.korvel_xor(server, substring(pad FROM 33 FOR 32)), 'base64'));
END
$$;

-- Level 10, or a member of the owner role (the provisioning administrator).
CREATE OR REPLACE FUNCTION korvel_admin_check() RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF NOT (coalesce((SELECT lvl FROM public.korvel_me()) = 10, false)
            OR pg_has_role(session_user, 'korvel_owner', 'MEMBER')) THEN
        RAISE EXCEPTION 'Администрирование логинов доступно только уровню 10'
            USING ERRCODE = '42501';
    END IF;
END
$$;

-- Whether a server role is a login role of korvel (a member of a level group
-- and nothing more): the only roles these functions change.
CREATE OR REPLACE FUNCTION korvel_is_login_role(p_name text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog AS $$
    -- A member of exactly one level group and of no other role, with no attribute beyond
    -- LOGIN: a role that is also, say, a member of korvel_owner is not a login's to change.
    SELECT EXISTS (SELECT 1 FROM pg_roles r
                   WHERE r.rolname = p_name AND NOT r.rolsuper AND NOT r.rolcreaterole
                     AND NOT r.rolcreatedb AND NOT r.rolbypassrls AND NOT r.rolreplication
                     AND r.rolname NOT LIKE 'korvel\_%' AND r.rolname NOT LIKE 'pg\_%'
                     AND (SELECT count(*) FROM pg_auth_members m WHERE m.member = r.oid) = 1
                     AND EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                                 WHERE m.member = r.oid
                                   AND g.rolname IN ('korvel_lvl0', 'korvel_lvl5', 'korvel_lvl8',
                                                     'korvel_lvl10')))
$$;

CREATE OR REPLACE FUNCTION korvel_add_login(p_login text, p_level integer, p_org integer,
                                            p_secret text) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    new_id integer;
BEGIN
    PERFORM public.korvel_admin_check();
    p_secret := public.korvel_unmask_secret(p_secret);
    IF p_login IS NULL OR p_login = '' OR p_login <> upper(p_login) OR p_login ~ '[[:space:]"]'
       OR octet_length(p_login) > 63 THEN
        RAISE EXCEPTION 'Логин «%» не годится: заглавные буквы и цифры без пробелов, до 63 байт',
            p_login USING ERRCODE = '22023';
    END IF;
    IF p_level IS NULL OR p_level NOT IN (0, 5, 8, 10) THEN
        RAISE EXCEPTION 'Уровень доступа % не используется: 0, 5, 8 или 10', p_level
            USING ERRCODE = '22023';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.rhb_exc WHERE id = p_org) THEN
        RAISE EXCEPTION 'Организации с номером % нет в справочнике', p_org USING ERRCODE = '22023';
    END IF;
    IF NOT public.korvel_is_secret(p_secret) THEN
        RAISE EXCEPTION 'Пароль передан не в виде хеша' USING ERRCODE = '22023';
    END IF;
    IF EXISTS (SELECT 1 FROM public.k_login WHERE login = p_login) THEN
        RAISE EXCEPTION 'Логин % уже есть', p_login USING ERRCODE = '23505';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_login) THEN
        RAISE EXCEPTION 'Роль % уже есть на сервере', p_login USING ERRCODE = '42710';
    END IF;
    EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', p_login, p_secret,
                   'korvel_lvl' || p_level);
    INSERT INTO public.k_login (login, passw, mo_id, lvl) VALUES (p_login, p_secret, p_org, p_level)
    RETURNING id INTO new_id;
    RETURN new_id;
END
$$;

-- A new secret for the login row p_id, and for its role; a login of a level
-- in use that has no role yet (one of an older database) gets one, so that it
-- can sign in in database mode too.
CREATE OR REPLACE FUNCTION korvel_set_secret(p_id integer, p_secret text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    name text;
    level integer;
BEGIN
    PERFORM public.korvel_admin_check();
    p_secret := public.korvel_unmask_secret(p_secret);
    IF NOT public.korvel_is_secret(p_secret) THEN
        RAISE EXCEPTION 'Пароль передан не в виде хеша' USING ERRCODE = '22023';
    END IF;
    UPDATE public.k_login SET passw = p_secret WHERE id = p_id RETURNING login, lvl INTO name, level;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Логина с номером % нет', p_id USING ERRCODE = '02000';
    END IF;
    IF public.korvel_is_login_role(name) THEN
        EXECUTE format('ALTER ROLE %I PASSWORD %L', name, p_secret);
    ELSIF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
        -- A role of that name that is more than a login's (an attribute, another
        -- membership): its password is not korvel's to set.
        RAISE EXCEPTION 'Роль % на сервере — не только роль логина; её пароль здесь не меняется', name
            USING ERRCODE = '42501';
    ELSIF level IN (0, 5, 8, 10) AND octet_length(name) <= 63
          AND NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
        EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', name, p_secret,
                       'korvel_lvl' || level);
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION korvel_disable_login(p_login text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM public.korvel_admin_check();
    UPDATE public.k_login SET active = false WHERE login = p_login;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Логина % нет', p_login USING ERRCODE = '02000';
    END IF;
    DELETE FROM public.k_session
    WHERE login_id IN (SELECT id FROM public.k_login WHERE login = p_login);
    IF public.korvel_is_login_role(p_login) THEN
        EXECUTE format('ALTER ROLE %I NOLOGIN', p_login);
    END IF;
END
$$;

-- The login rows whose value is neither a secret nor a hash of the program's
-- earlier versions: clear text, which migrate-passwords turns into secrets.
CREATE OR REPLACE FUNCTION korvel_clear_text_logins()
RETURNS TABLE (id integer, login text, passw text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM public.korvel_admin_check();
    RETURN QUERY SELECT l.id, l.login, l.passw FROM public.k_login l
                 WHERE NOT public.korvel_is_secret(l.passw) AND l.passw !~ '^\$argon2'
                 ORDER BY l.id;
END
$$;

-- The first row of each login, for set-password.
CREATE OR REPLACE FUNCTION korvel_login_id(p_login text) RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM public.korvel_admin_check();
    RETURN (SELECT l.id FROM public.k_login l WHERE l.login = p_login ORDER BY l.id LIMIT 1);
END
$$;

-- How many logins act for an organisation: the organisation dictionary's delete
-- check (levels 8 and 10) needs the number, not the logins.
CREATE OR REPLACE FUNCTION korvel_org_logins(p_org integer) RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
    SELECT count(*) FROM public.k_login l
    WHERE l.mo_id = p_org
      AND ((SELECT public.korvel_level()) IN (8, 10)
           OR pg_has_role(session_user, 'korvel_owner', 'MEMBER'));
$$;

-- === Guards ================================================================

-- BEFORE UPDATE: the levels in TG_ARGV[0] (comma-separated) may not change
-- the columns named after it. Other sessions pass (the owner, import tools).
CREATE OR REPLACE FUNCTION korvel_keep_columns() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    lvl integer := public.korvel_level();
    o jsonb := to_jsonb(OLD);
    n jsonb := to_jsonb(NEW);
BEGIN
    IF lvl IS NULL OR NOT (lvl::text = ANY (string_to_array(TG_ARGV[0], ','))) THEN
        RETURN NEW;
    END IF;
    FOR i IN 1 .. TG_NARGS - 1 LOOP
        IF (o -> TG_ARGV[i]) IS DISTINCT FROM (n -> TG_ARGV[i]) THEN
            RAISE EXCEPTION 'Уровень доступа % не может изменять %.%', lvl, TG_TABLE_NAME, TG_ARGV[i]
                USING ERRCODE = '42501';
        END IF;
    END LOOP;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER k_ipra_mo_keep_columns BEFORE UPDATE ON k_ipra_mo FOR EACH ROW
    EXECUTE FUNCTION korvel_keep_columns('5', 'id', 'prgid', 'send_mo', 'enddt', 'recover', 'compens');
CREATE OR REPLACE TRIGGER k_evdt_keep_columns BEFORE UPDATE ON k_evdt FOR EACH ROW
    EXECUTE FUNCTION korvel_keep_columns('0,8', 'id', 'prgid', 'typeid', 'stypeid');
CREATE OR REPLACE TRIGGER k_mo_names_keep_columns BEFORE UPDATE ON k_mo_names FOR EACH ROW
    EXECUTE FUNCTION korvel_keep_columns('8', 'id', 'rname');

-- === Audit trail ===========================================================

CREATE OR REPLACE FUNCTION korvel_audit_row() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    o jsonb;
    n jsonb;
BEGIN
    -- A login's secret stays out of the trail.
    IF TG_OP <> 'INSERT' THEN
        o := to_jsonb(OLD) - 'passw';
    END IF;
    IF TG_OP <> 'DELETE' THEN
        n := to_jsonb(NEW) - 'passw';
    END IF;
    INSERT INTO public.k_audit (login, tbl, row_id, op, old, new)
    VALUES ((SELECT m.login FROM public.korvel_me() m), TG_TABLE_NAME,
            (coalesce(n, o) ->> 'id')::integer, TG_OP, o, n);
    RETURN NULL;
END
$$;

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['k_ipra_mo', 'k_evdt', 'rhb_exc', 'k_mo_names', 'k_login'] LOOP
        EXECUTE format('CREATE OR REPLACE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %I '
                       'FOR EACH ROW EXECUTE FUNCTION korvel_audit_row()', t || '_audit', t);
    END LOOP;
END
$$;

CREATE OR REPLACE FUNCTION korvel_audit_is_kept() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
    RAISE EXCEPTION 'Журнал изменений нельзя изменить или удалить' USING ERRCODE = '42501';
END
$$;
CREATE OR REPLACE TRIGGER k_audit_kept BEFORE UPDATE OR DELETE ON k_audit FOR EACH ROW
    EXECUTE FUNCTION korvel_audit_is_kept();
CREATE OR REPLACE TRIGGER k_audit_kept_truncate BEFORE TRUNCATE ON k_audit FOR EACH STATEMENT
    EXECUTE FUNCTION korvel_audit_is_kept();

-- === Views read with the reader's rights and policies =======================

ALTER VIEW kv_ipra_mo SET (security_invoker = true);
ALTER VIEW kv_rhb_dic SET (security_invoker = true);

-- === Row-level security ====================================================
--
-- L is the signed-in level, O the signed-in organisation; both are NULL for a
-- session that has not signed in, which then sees and changes nothing but
-- the dictionaries' rows.

-- A table's row-level security on and the policies an earlier provisioning made gone, before
-- they are made anew. A function of this provisioning's session only: the database keeps
-- none of it.
CREATE OR REPLACE FUNCTION pg_temp.korvel_reset_policies(t text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    p record;
BEGIN
    EXECUTE format('ALTER TABLE %I ENABLE ROW LEVEL SECURITY', t);
    FOR p IN SELECT policyname FROM pg_policies WHERE schemaname = 'public' AND tablename = t LOOP
        EXECUTE format('DROP POLICY %I ON %I', p.policyname, t);
    END LOOP;
END
$$;

DO $$
BEGIN
    PERFORM pg_temp.korvel_reset_policies(t)
    FROM unnest(ARRAY['prg', 'k_person', 'k_address', 'k_doc', 'k_ipra_evnt', 'k_ipra_mo',
                      'k_mo_names', 'rhb_exc', 'k_login', 'k_session', 'k_vars', 'k_evdt',
                      'k_ipra_events', 'rhb_evnt', 'rhb_res', 'rhb_dic', 'k_ev_dic', 'k_audit']) t;
END
$$;

-- === What the read policies ask ============================================
-- The read policies ask two things, each once per statement (an InitPlan): whether the
-- signed-in level reads every IPRA (5, 8, 10), and the organisation of a level 0 login
-- (NULL for any other level and for a session not signed in). Each is a plain value the
-- rows' columns are compared with, so the planner keeps the desk's own conditions on the
-- indexes, and a yes-or-no InitPlan is costed as half the rows, not as the few dozen that
-- "level = ANY (5, 8, 10)" on an unknown value made it expect (and plan for).
CREATE OR REPLACE FUNCTION korvel_reads_all() RETURNS boolean
LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN coalesce((SELECT m.lvl IN (5, 8, 10) FROM public.korvel_me() m), false);
END
$$;

CREATE OR REPLACE FUNCTION korvel_desk_org() RETURNS integer
LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SET search_path = pg_catalog, public AS $$
BEGIN
    RETURN (SELECT m.mo_id FROM public.korvel_me() m WHERE m.lvl = 0);
END
$$;

-- An IPRA of the signed-in organisation: k_ipra_mo's own policy already keeps
-- level 0 to its organisation's rows.
CREATE OR REPLACE FUNCTION korvel_own_ipra(p_prgid integer) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, public AS $$
    SELECT EXISTS (SELECT 1 FROM public.k_ipra_mo m
                   WHERE m.prgid = p_prgid AND m.resp_mo_id = public.korvel_org())
$$;

-- IPRAs and what belongs to them: levels 5, 8 and 10 read all, level 0 those
-- it is responsible for; the import (8, 10) writes; level 10 also deletes.
CREATE POLICY read ON prg FOR SELECT
    USING ((SELECT korvel_reads_all()) OR resp_mo_id = (SELECT korvel_desk_org()));
CREATE POLICY import ON prg FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY full_update ON prg FOR UPDATE
    USING ((SELECT korvel_level()) = 10) WITH CHECK ((SELECT korvel_level()) = 10);
CREATE POLICY full_delete ON prg FOR DELETE USING ((SELECT korvel_level()) = 10);

CREATE POLICY read ON k_person FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_ipra_mo m
                      WHERE m.prgid = k_person.prgid AND m.resp_mo_id = (SELECT korvel_desk_org())));
CREATE POLICY import ON k_person FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY import_update ON k_person FOR UPDATE
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY full_delete ON k_person FOR DELETE USING ((SELECT korvel_level()) = 10);

-- Addresses and documents follow their person (k_person's policy filters the subquery).
CREATE POLICY read ON k_address FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_person p JOIN k_ipra_mo m ON m.prgid = p.prgid
                      WHERE p.id = k_address.pid AND m.resp_mo_id = (SELECT korvel_desk_org())));
CREATE POLICY import ON k_address FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY import_update ON k_address FOR UPDATE
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY full_delete ON k_address FOR DELETE USING ((SELECT korvel_level()) = 10);

CREATE POLICY read ON k_doc FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_person p JOIN k_ipra_mo m ON m.prgid = p.prgid
                      WHERE p.id = k_doc.pid AND m.resp_mo_id = (SELECT korvel_desk_org())));
CREATE POLICY import ON k_doc FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY import_update ON k_doc FOR UPDATE
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY full_delete ON k_doc FOR DELETE USING ((SELECT korvel_level()) = 10);

CREATE POLICY read ON k_ipra_evnt FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_ipra_mo m
                      WHERE m.prgid = k_ipra_evnt.prgid AND m.resp_mo_id = (SELECT korvel_desk_org())));
CREATE POLICY import ON k_ipra_evnt FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY import_update ON k_ipra_evnt FOR UPDATE
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY full_delete ON k_ipra_evnt FOR DELETE USING ((SELECT korvel_level()) = 10);

-- Sender and responsible organisation: the distributor (5) writes the
-- responsible organisation only (k_ipra_mo_keep_columns).
CREATE POLICY read ON k_ipra_mo FOR SELECT
    USING ((SELECT korvel_reads_all()) OR resp_mo_id = (SELECT korvel_desk_org()));
CREATE POLICY import ON k_ipra_mo FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY assign ON k_ipra_mo FOR UPDATE
    USING ((SELECT korvel_level()) IN (5, 8, 10)) WITH CHECK ((SELECT korvel_level()) IN (5, 8, 10));
CREATE POLICY full_delete ON k_ipra_mo FOR DELETE USING ((SELECT korvel_level()) = 10);

-- Recorded events. Level 0: its own IPRAs, never a sent or accepted event
-- (from 0 or 1 to 0, 1 or 2); level 8: a sent event is returned or accepted
-- (2 to 1 or 3); level 10: anything.
CREATE POLICY read ON k_evdt FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_ipra_mo m
                      WHERE m.prgid = k_evdt.prgid AND m.resp_mo_id = (SELECT korvel_desk_org())));
CREATE POLICY record ON k_evdt FOR INSERT
    WITH CHECK ((SELECT korvel_level()) = 10
                OR ((SELECT korvel_level()) = 0 AND state IN (0, 1, 2) AND korvel_own_ipra(prgid)));
CREATE POLICY change ON k_evdt FOR UPDATE
    USING ((SELECT korvel_level()) = 10
           OR ((SELECT korvel_level()) = 0 AND state IN (0, 1) AND korvel_own_ipra(prgid))
           OR ((SELECT korvel_level()) = 8 AND state = 2))
    WITH CHECK ((SELECT korvel_level()) = 10
                OR ((SELECT korvel_level()) = 0 AND state IN (0, 1, 2) AND korvel_own_ipra(prgid))
                OR ((SELECT korvel_level()) = 8 AND state IN (1, 3)));
CREATE POLICY remove ON k_evdt FOR DELETE
    USING ((SELECT korvel_level()) = 10
           OR ((SELECT korvel_level()) = 0 AND state IN (0, 1) AND korvel_own_ipra(prgid)));

-- The events' totals are read as the events are and written by their triggers only. The
-- row carries the responsible organisation as k_ipra_mo has it, so level 0 is held to its
-- own by that column, as on k_ipra_mo (no call per row: the counts may read every row, in
-- parallel).
CREATE POLICY read ON k_ipra_events FOR SELECT
    USING ((SELECT korvel_reads_all()) OR resp_mo_id = (SELECT korvel_desk_org()));

-- Dictionaries: everyone reads. The organisation dictionary and the sender
-- names are kept by levels 8 and 10; event names are added by 0, 8 and 10.
CREATE POLICY read ON rhb_exc FOR SELECT USING (true);
CREATE POLICY keep ON rhb_exc FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY keep_update ON rhb_exc FOR UPDATE
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY keep_delete ON rhb_exc FOR DELETE USING ((SELECT korvel_level()) IN (8, 10));

CREATE POLICY read ON k_mo_names FOR SELECT USING (true);
CREATE POLICY harvest ON k_mo_names FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY match ON k_mo_names FOR UPDATE
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
CREATE POLICY full_delete ON k_mo_names FOR DELETE USING ((SELECT korvel_level()) = 10);

CREATE POLICY read ON rhb_dic FOR SELECT USING (true);
CREATE POLICY add ON rhb_dic FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (0, 8, 10));
CREATE POLICY full_update ON rhb_dic FOR UPDATE
    USING ((SELECT korvel_level()) = 10) WITH CHECK ((SELECT korvel_level()) = 10);
CREATE POLICY full_delete ON rhb_dic FOR DELETE USING ((SELECT korvel_level()) = 10);

CREATE POLICY read ON k_ev_dic FOR SELECT USING (true);
CREATE POLICY add ON k_ev_dic FOR INSERT WITH CHECK ((SELECT korvel_level()) IN (0, 8, 10));
CREATE POLICY full_update ON k_ev_dic FOR UPDATE
    USING ((SELECT korvel_level()) = 10) WITH CHECK ((SELECT korvel_level()) = 10);
CREATE POLICY full_delete ON k_ev_dic FOR DELETE USING ((SELECT korvel_level()) = 10);

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['rhb_evnt', 'rhb_res', 'k_vars'] LOOP
        EXECUTE format('CREATE POLICY read ON %I FOR SELECT USING (true)', t);
        EXECUTE format('CREATE POLICY full_insert ON %I FOR INSERT '
                       'WITH CHECK ((SELECT korvel_level()) = 10)', t);
        EXECUTE format('CREATE POLICY full_update ON %I FOR UPDATE '
                       'USING ((SELECT korvel_level()) = 10) WITH CHECK ((SELECT korvel_level()) = 10)', t);
        EXECUTE format('CREATE POLICY full_delete ON %I FOR DELETE '
                       'USING ((SELECT korvel_level()) = 10)', t);
    END LOOP;
END
$$;

-- Logins: level 10 sees them (never the secret) and may change organisation
-- and level; logins are added and their passwords set through the functions
-- above only.
CREATE POLICY full_read ON k_login FOR SELECT USING ((SELECT korvel_level()) = 10);
CREATE POLICY full_update ON k_login FOR UPDATE
    USING ((SELECT korvel_level()) = 10) WITH CHECK ((SELECT korvel_level()) = 10);

-- k_session: no policy, so nobody but its owner. Nor the sign-in exchange's own tables.
ALTER TABLE k_sign_in_key ENABLE ROW LEVEL SECURITY;
ALTER TABLE k_sign_in_challenge ENABLE ROW LEVEL SECURITY;
ALTER TABLE k_sign_in_failure ENABLE ROW LEVEL SECURITY;

CREATE POLICY review ON k_audit FOR SELECT USING ((SELECT korvel_level()) IN (8, 10));

-- === Against a hostile desk ==================================================

-- The reviewer (8) returns or accepts an event and changes nothing else of it: the
-- program's statement names every column, with the values as they were.
CREATE OR REPLACE TRIGGER k_evdt_review_keeps_columns BEFORE UPDATE ON k_evdt FOR EACH ROW
    EXECUTE FUNCTION korvel_keep_columns('8', 'name', 'exid', 'exname', 'resid', 'resdesc',
                                         'note', 'dt', 'dicid');

-- Persons' data: every change and deletion goes into the trail. Their inserts are the
-- import's, which its own log records file by file; so is the change of a row the same
-- transaction inserted (the import writing a file's second document over its first), which
-- would say nothing the insert did not. Before the update, so that the row's own version
-- tells who wrote it.
CREATE OR REPLACE FUNCTION korvel_audit_person_row() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    fresh boolean;
BEGIN
    IF TG_OP = 'UPDATE' AND (to_jsonb(OLD) - 'udt' - 'resp_mo_id') = (to_jsonb(NEW) - 'udt' - 'resp_mo_id') THEN
        RETURN NEW;  -- the same values written again
    END IF;
    IF TG_OP = 'UPDATE' THEN
        EXECUTE format('SELECT t.xmin::text = (pg_catalog.pg_current_xact_id()::text::bigint'
                       ' %% 4294967296)::text FROM public.%I t WHERE t.id = $1', TG_TABLE_NAME)
            INTO fresh USING OLD.id;
        IF coalesce(fresh, false) THEN
            RETURN NEW;
        END IF;
    END IF;
    INSERT INTO public.k_audit (login, tbl, row_id, op, old, new)
    VALUES ((SELECT m.login FROM public.korvel_me() m), TG_TABLE_NAME, OLD.id, TG_OP,
            to_jsonb(OLD), CASE WHEN TG_OP = 'UPDATE' THEN to_jsonb(NEW) END);
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
-- Only a write of the data's own columns: not the copies the triggers keep for the policies
-- (prg.resp_mo_id, whose source k_ipra_mo is audited itself) nor the time of a write.
DO $$
DECLARE
    t text;
    cols text;
BEGIN
    FOREACH t IN ARRAY ARRAY['prg', 'k_person', 'k_address', 'k_doc'] LOOP
        SELECT string_agg(quote_ident(c.column_name), ', ' ORDER BY c.ordinal_position) INTO cols
        FROM information_schema.columns c
        WHERE c.table_schema = 'public' AND c.table_name = t AND c.is_generated = 'NEVER'
          AND c.column_name NOT IN ('id', 'resp_mo_id', 'udt');
        EXECUTE format('CREATE OR REPLACE TRIGGER %I BEFORE UPDATE OF %s OR DELETE ON %I '
                       'FOR EACH ROW EXECUTE FUNCTION korvel_audit_person_row()',
                       t || '_audit', cols, t);
    END LOOP;
END
$$;

-- An organisation still named anywhere stays: as responsible for an IPRA, as an event's
-- executor, as a sender's match, as a login's organisation. The program asks first; this
-- holds for any statement.
CREATE OR REPLACE FUNCTION korvel_org_in_use() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    place text;
BEGIN
    place := CASE
        WHEN EXISTS (SELECT 1 FROM public.k_ipra_mo m WHERE m.resp_mo_id = OLD.id)
            THEN 'ответственная за ИПРА'
        WHEN EXISTS (SELECT 1 FROM public.k_evdt e WHERE e.exid = OLD.id)
            THEN 'исполнитель мероприятий'
        WHEN EXISTS (SELECT 1 FROM public.k_mo_names n WHERE n.tid = OLD.id)
            THEN 'сопоставлена с направившей организацией'
        WHEN EXISTS (SELECT 1 FROM public.k_login l WHERE l.mo_id = OLD.id)
            THEN 'организация логина'
    END;
    IF place IS NOT NULL THEN
        RAISE EXCEPTION 'Организацию «%» удалить нельзя: она используется (%)', OLD.name, place
            USING ERRCODE = '23503';
    END IF;
    RETURN OLD;
END
$$;
CREATE OR REPLACE TRIGGER rhb_exc_in_use BEFORE DELETE ON rhb_exc FOR EACH ROW
    EXECUTE FUNCTION korvel_org_in_use();

-- Large objects are no part of korvel: nobody makes them.
REVOKE EXECUTE ON FUNCTION pg_catalog.lo_create(oid), pg_catalog.lo_creat(integer),
    pg_catalog.lo_from_bytea(oid, bytea) FROM PUBLIC;

-- Sessions of one role see each other's statements (pg_stat_activity) and may end or
-- cancel each other; in shared mode every desk is one role. In a korvel database only the
-- owner's functions read the server's session list, and nobody ends anyone's session.
-- (Rights on the server's own functions belong to each database: pg_hba.conf keeps the
-- desks' roles to the korvel database.)
REVOKE EXECUTE ON FUNCTION pg_catalog.pg_stat_get_activity(integer),
    pg_catalog.pg_stat_get_backend_activity(integer),
    pg_catalog.pg_terminate_backend(integer, bigint), pg_catalog.pg_cancel_backend(integer)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pg_catalog.pg_stat_get_activity(integer) TO korvel_owner;

-- The account a server session runs as, for a message naming who holds a lock.
CREATE OR REPLACE FUNCTION korvel_backend_user(p_pid integer) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT a.usename::text FROM pg_catalog.pg_stat_activity a WHERE a.pid = p_pid
$$;

-- === Ownership =============================================================

DO $$
DECLARE
    o record;
BEGIN
    FOR o IN SELECT c.relname, c.relkind FROM pg_class c
             WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'v', 'p')
               AND c.relowner <> 'korvel_owner'::regrole LOOP
        EXECUTE format('ALTER %s public.%I OWNER TO korvel_owner',
                       CASE o.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END, o.relname);
    END LOOP;
    FOR o IN SELECT p.oid::regprocedure AS f FROM pg_proc p
             WHERE p.pronamespace = 'public'::regnamespace
               AND p.proowner <> 'korvel_owner'::regrole
               AND NOT EXISTS (SELECT 1 FROM pg_depend d
                               WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                                 AND d.deptype = 'e') LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO korvel_owner', o.f);
    END LOOP;
END
$$;

-- === Rights ================================================================

DO $$
DECLARE
    desk text[] := ARRAY['korvel_lvl0', 'korvel_lvl5', 'korvel_lvl8', 'korvel_lvl10', 'korvel_app'];
    r text;
    o record;
BEGIN
    -- Only the korvel roles reach this database, and none may make objects in it.
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    FOREACH r IN ARRAY desk || ARRAY['korvel_owner'] LOOP
        EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), r);
    END LOOP;
    REVOKE CREATE ON SCHEMA public FROM PUBLIC;
    GRANT USAGE ON SCHEMA public TO PUBLIC;
    GRANT USAGE, CREATE ON SCHEMA public TO korvel_owner;

    -- Start from nothing: every right below is given on purpose.
    FOR o IN SELECT c.relname FROM pg_class c
             WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'v', 'p', 'S') LOOP
        FOREACH r IN ARRAY desk || ARRAY['public'] LOOP
            EXECUTE format('REVOKE ALL ON public.%I FROM %s', o.relname,
                           CASE r WHEN 'public' THEN 'PUBLIC' ELSE quote_ident(r) END);
        END LOOP;
    END LOOP;
    FOR o IN SELECT p.oid::regprocedure AS f FROM pg_proc p
             WHERE p.pronamespace = 'public'::regnamespace
               AND NOT EXISTS (SELECT 1 FROM pg_depend d
                               WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                                 AND d.deptype = 'e') LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', o.f);
        FOREACH r IN ARRAY desk LOOP
            EXECUTE format('REVOKE ALL ON FUNCTION %s FROM %I', o.f, r);
        END LOOP;
    END LOOP;
END
$$;

-- What the policies, the guards and the pages call.
GRANT EXECUTE ON FUNCTION korvel_is_secret(text), korvel_me(), korvel_level(), korvel_org(),
    korvel_own_ipra(integer), korvel_signed_in(), korvel_keep_columns()
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
-- The IPRA's state and deadlines (db/schema.sql), in the lists, counts and reports.
GRANT EXECUTE ON FUNCTION korvel_ipra_state(integer, integer, integer, integer),
    korvel_no_end(date), korvel_alert_end(date, integer),
    korvel_ending_soon(integer, date, date, integer), korvel_overdue(integer, date, date)
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
GRANT EXECUTE ON FUNCTION korvel_reads_all(), korvel_desk_org()
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
-- The search and the lists' marks fold names and SNILS through these, and find a part of
-- the numbers through the last.
GRANT EXECUTE ON FUNCTION k_name_key(text), k_digits(text), k_numbers_hold(text, text)
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
GRANT EXECUTE ON FUNCTION korvel_sign_in_salt(text), korvel_sign_in(text, text),
    korvel_sign_in_result(), korvel_sign_out() TO korvel_app;
-- The proof's arithmetic, for a client that has only SQL (psql in the benchmarks): pure
-- functions of their arguments.
GRANT EXECUTE ON FUNCTION korvel_xor(bytea, bytea), korvel_hmac(bytea, bytea) TO korvel_app;
-- Database mode answers the same challenge once the server has let the role in: a role
-- whose password is no longer its login's (a desk changed it) is found so.
GRANT EXECUTE ON FUNCTION korvel_sign_in_salt(text), korvel_sign_in(text, text),
    korvel_sign_in_result(), korvel_sign_out() TO korvel_lvl0, korvel_lvl5, korvel_lvl8,
    korvel_lvl10;
GRANT EXECUTE ON FUNCTION korvel_unlock_login(text) TO korvel_lvl10;
GRANT EXECUTE ON FUNCTION korvel_admin_check(), korvel_is_login_role(text),
    korvel_add_login(text, integer, integer, text), korvel_set_secret(integer, text),
    korvel_disable_login(text), korvel_clear_text_logins(), korvel_login_id(text),
    korvel_secret_pad()
    TO korvel_lvl10;
GRANT EXECUTE ON FUNCTION korvel_org_logins(integer) TO korvel_lvl8, korvel_lvl10, korvel_app;
GRANT EXECUTE ON FUNCTION korvel_backend_user(integer)
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
-- The import's store of one file in one request.
GRANT EXECUTE ON FUNCTION korvel_store_ipra(jsonb) TO korvel_lvl8, korvel_lvl10;

-- Level 0, the executing organisation: «Исполнение ИПРА» and «Список исполнителей».
GRANT SELECT ON prg, k_person, k_address, k_doc, k_ipra_evnt, k_ipra_mo, k_evdt, k_mo_names,
    rhb_exc, rhb_evnt, rhb_res, rhb_dic, k_ev_dic, k_vars, kv_ipra_mo, kv_rhb_dic, k_ipra_events
    TO korvel_lvl0;
GRANT INSERT, DELETE ON k_evdt TO korvel_lvl0;
GRANT UPDATE (name, exid, exname, resid, resdesc, note, dt, state, dicid) ON k_evdt TO korvel_lvl0;
GRANT INSERT ON rhb_dic, k_ev_dic TO korvel_lvl0;

-- Level 5, the distributor: «Распределение ИПРА», «Список исполнителей» and the
-- reports on every organisation (which read the groups and events).
GRANT SELECT ON prg, k_person, k_address, k_doc, k_ipra_evnt, k_ipra_mo, k_evdt, k_mo_names,
    rhb_exc, rhb_evnt, rhb_res, rhb_dic, k_ev_dic, k_vars, kv_ipra_mo, kv_rhb_dic, k_ipra_events
    TO korvel_lvl5;
GRANT UPDATE (resp_mo, resp_mo_id, udt) ON k_ipra_mo TO korvel_lvl5;

-- Level 8, the reviewer: every page; imports, matches, distributes, keeps the
-- organisation dictionary, returns and accepts events, reads the trail.
GRANT SELECT ON prg, k_person, k_address, k_doc, k_ipra_evnt, k_ipra_mo, k_evdt, k_mo_names,
    rhb_exc, rhb_evnt, rhb_res, rhb_dic, k_ev_dic, k_vars, kv_ipra_mo, kv_rhb_dic, k_audit,
    k_ipra_events TO korvel_lvl8;
GRANT INSERT ON prg, k_person, k_address, k_doc, k_ipra_evnt, k_ipra_mo, k_mo_names TO korvel_lvl8;
GRANT UPDATE ON k_person, k_address, k_doc, k_ipra_evnt, k_ipra_mo TO korvel_lvl8;
GRANT UPDATE (tid, tname) ON k_mo_names TO korvel_lvl8;
GRANT INSERT, UPDATE, DELETE ON rhb_exc TO korvel_lvl8;
GRANT UPDATE (name, exid, exname, resid, resdesc, note, dt, state, dicid) ON k_evdt TO korvel_lvl8;
GRANT INSERT ON rhb_dic, k_ev_dic TO korvel_lvl8;

-- Level 10: everything but the secrets, the sessions and rewriting the trail.
GRANT SELECT, INSERT, UPDATE, DELETE ON prg, k_person, k_address, k_doc, k_ipra_evnt, k_ipra_mo,
    k_evdt, k_mo_names, rhb_exc, rhb_evnt, rhb_res, rhb_dic, k_ev_dic, k_vars TO korvel_lvl10;
GRANT SELECT ON kv_ipra_mo, kv_rhb_dic, k_audit, k_ipra_events TO korvel_lvl10;
GRANT SELECT (id, login, mo_id, lvl, active) ON k_login TO korvel_lvl10;
GRANT UPDATE (mo_id, lvl) ON k_login TO korvel_lvl10;

-- Sequences behind the keys: the event-name link reads the one of rhb_dic.
DO $$
DECLARE
    s text;
BEGIN
    s := pg_get_serial_sequence('public.rhb_dic', 'id');
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO korvel_lvl0, korvel_lvl8, korvel_lvl10', s);
END
$$;

-- Import and harvest runs (levels 8 and 10 run them): each run writes its own row.
GRANT SELECT, INSERT, UPDATE ON k_import_run TO korvel_lvl8, korvel_lvl10;
ALTER TABLE k_import_run ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS import_levels ON k_import_run;
CREATE POLICY import_levels ON k_import_run
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
DO $$
BEGIN
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO korvel_lvl8, korvel_lvl10',
                   pg_get_serial_sequence('public.k_import_run', 'id'));
END
$$;

-- The files of those runs: written by the run, read by the import page's log.
GRANT SELECT, INSERT ON k_import_file TO korvel_lvl8, korvel_lvl10;
ALTER TABLE k_import_file ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS import_levels ON k_import_file;
CREATE POLICY import_levels ON k_import_file
    USING ((SELECT korvel_level()) IN (8, 10)) WITH CHECK ((SELECT korvel_level()) IN (8, 10));
DO $$
BEGIN
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO korvel_lvl8, korvel_lvl10',
                   pg_get_serial_sequence('public.k_import_file', 'id'));
END
$$;

-- The summary's figures (k_ipra_tally, kept by its triggers): read as the IPRAs they count
-- are, level 0 those of its own organisation; nobody writes them but the triggers.
GRANT SELECT ON k_ipra_tally TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10;
ALTER TABLE k_ipra_tally ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS read ON k_ipra_tally;
CREATE POLICY read ON k_ipra_tally FOR SELECT
    USING ((SELECT korvel_reads_all()) OR resp_mo_id = (SELECT korvel_desk_org()));

-- === Returns with their reasons (k_return) =================================
--
-- The reviewer (8) and full access (10) write a return, in the statement that returns the
-- event; the organisation (0) reads the returns of its own IPRAs, levels 5, 8 and 10 all.
-- Nobody changes or deletes one: the reasons are the record of what went back and why.
-- Who and when are the server's, never the client's.
CREATE OR REPLACE FUNCTION korvel_return_stamp() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    NEW.login := (SELECT m.login FROM public.korvel_me() m);
    NEW.at := clock_timestamp();
    RETURN NEW;
END
$$;
ALTER FUNCTION korvel_return_stamp() OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_return_stamp() FROM PUBLIC;
CREATE OR REPLACE TRIGGER k_return_stamp BEFORE INSERT ON k_return FOR EACH ROW
    EXECUTE FUNCTION korvel_return_stamp();
CREATE OR REPLACE TRIGGER k_return_audit AFTER INSERT OR UPDATE OR DELETE ON k_return
    FOR EACH ROW EXECUTE FUNCTION korvel_audit_row();

DO $$ BEGIN PERFORM pg_temp.korvel_reset_policies('k_return'); END $$;
CREATE POLICY read ON k_return FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_ipra_mo m
                      WHERE m.prgid = k_return.prgid AND m.resp_mo_id = (SELECT korvel_desk_org())));
CREATE POLICY review ON k_return FOR INSERT
    WITH CHECK ((SELECT korvel_level()) IN (8, 10));

GRANT SELECT ON k_return TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10;
GRANT INSERT (prgid, typeid, evid, reason) ON k_return TO korvel_lvl8, korvel_lvl10;
GRANT EXECUTE ON FUNCTION korvel_return_stamp() TO korvel_lvl8, korvel_lvl10;

-- «История» of one IPRA: its rows of the audit trail, for the reviewer and full access, and
-- for the organisation of its own IPRAs (which reads no other row of the trail), and for a
-- superuser's session, which reads the trail itself anyway. Others get no rows.
CREATE OR REPLACE FUNCTION korvel_ipra_history(p_prgid integer)
RETURNS TABLE (at timestamptz, db_user text, login text, tbl text, op text, old text, new text,
               dicname text)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
#variable_conflict use_column
DECLARE
    lvl integer;
BEGIN
    IF NOT coalesce((SELECT r.rolsuper FROM pg_catalog.pg_roles r
                     WHERE r.rolname = session_user), false) THEN
        lvl := public.korvel_level();
        IF lvl IS NULL OR NOT (lvl IN (8, 10) OR (lvl = 0 AND public.korvel_own_ipra(p_prgid))) THEN
            RETURN;
        END IF;
    END IF;
    RETURN QUERY
    SELECT a.at, a.db_user, a.login, a.tbl, a.op, a.old::text, a.new::text,
           coalesce(d.name, c.name, rr.name)::text
    FROM public.k_audit a
    LEFT JOIN public.rhb_dic d
      ON a.tbl = 'k_evdt' AND d.id = (coalesce(a.new, a.old) ->> 'dicid')::integer
    LEFT JOIN public.k_close_reason c
      ON a.tbl = 'k_ipra_close' AND c.id = (coalesce(a.new, a.old) ->> 'reason_id')::integer
    LEFT JOIN public.k_result_reason rr
      ON a.tbl = 'k_group_result' AND rr.id = (coalesce(a.new, a.old) ->> 'reason_id')::integer
    WHERE (coalesce(a.new, a.old) ->> 'prgid')::integer = p_prgid
      AND a.tbl IN ('k_ipra_mo', 'k_evdt', 'k_return', 'k_ipra_close', 'k_bureau_sent',
                    'k_group_result', 'k_outcome')
    ORDER BY a.at DESC, a.id DESC;
END
$$;
ALTER FUNCTION korvel_ipra_history(integer) OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_ipra_history(integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korvel_ipra_history(integer)
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10;

-- === Results of the prescribed groups and the outcome ======================
--
-- As with events: the organisation (0) records its own IPRAs' results and outcome and sends
-- them (from 0 or 1 to 0, 1 or 2); the reviewer (8) returns or accepts what was sent (2 to 1
-- or 3) and changes nothing else of it; full access (10) anything; level 5 reads. Every
-- change is in the audit trail. The reasons' dictionary is kept by full access.

-- A result belongs to a group the IPRA prescribes; «Выполнено» needs an accepted event of
-- the group (read with the writer's own rights: its own IPRAs' events are the ones it sees).
CREATE OR REPLACE FUNCTION korvel_group_result_check() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM public.k_ipra_evnt g
                   WHERE g.prgid = NEW.prgid AND g.typeid = NEW.typeid AND g.need) THEN
        RAISE EXCEPTION 'Группа мероприятий % не назначена в ИПРА: результат не записан', NEW.typeid
            USING ERRCODE = '23514';
    END IF;
    IF NEW.done AND NOT EXISTS (SELECT 1 FROM public.k_evdt e
                                WHERE e.prgid = NEW.prgid AND e.typeid = NEW.typeid
                                  AND e.state = 3) THEN
        RAISE EXCEPTION 'Результат «Выполнено» требует хотя бы одного принятого мероприятия '
                        'группы: результат не записан'
            USING ERRCODE = '23514';
    END IF;
    RETURN NEW;
END
$$;
ALTER FUNCTION korvel_group_result_check() OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_group_result_check() FROM PUBLIC;
CREATE OR REPLACE TRIGGER k_group_result_check BEFORE INSERT OR UPDATE ON k_group_result
    FOR EACH ROW EXECUTE FUNCTION korvel_group_result_check();

-- The outcome's values, where the case loader reads them (k_ipra_mo is not the writer's to
-- change otherwise).
CREATE OR REPLACE FUNCTION korvel_outcome_copy() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        UPDATE public.k_ipra_mo SET recover = NULL, compens = NULL WHERE prgid = OLD.prgid;
        RETURN NULL;
    END IF;
    IF TG_OP = 'INSERT' OR NEW.recover IS DISTINCT FROM OLD.recover
       OR NEW.compens IS DISTINCT FROM OLD.compens THEN
        UPDATE public.k_ipra_mo SET recover = NEW.recover, compens = NEW.compens
        WHERE prgid = NEW.prgid;
    END IF;
    RETURN NULL;
END
$$;
ALTER FUNCTION korvel_outcome_copy() OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_outcome_copy() FROM PUBLIC;
CREATE OR REPLACE TRIGGER k_outcome_copy AFTER INSERT OR UPDATE OR DELETE ON k_outcome
    FOR EACH ROW EXECUTE FUNCTION korvel_outcome_copy();

CREATE OR REPLACE TRIGGER k_group_result_keep_columns BEFORE UPDATE ON k_group_result
    FOR EACH ROW EXECUTE FUNCTION korvel_keep_columns('0,8', 'id', 'prgid', 'typeid');
CREATE OR REPLACE TRIGGER k_group_result_review_keep BEFORE UPDATE ON k_group_result
    FOR EACH ROW EXECUTE FUNCTION korvel_keep_columns('8', 'done', 'reason_id', 'dt', 'note');
CREATE OR REPLACE TRIGGER k_outcome_keep_columns BEFORE UPDATE ON k_outcome
    FOR EACH ROW EXECUTE FUNCTION korvel_keep_columns('0,8', 'id', 'prgid');
CREATE OR REPLACE TRIGGER k_outcome_review_keep BEFORE UPDATE ON k_outcome
    FOR EACH ROW EXECUTE FUNCTION korvel_keep_columns('8', 'recover', 'compens', 'note');

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['k_result_reason', 'k_group_result', 'k_outcome'] LOOP
        EXECUTE format('CREATE OR REPLACE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %I '
                       'FOR EACH ROW EXECUTE FUNCTION korvel_audit_row()', t || '_audit', t);
        PERFORM pg_temp.korvel_reset_policies(t);
    END LOOP;
    FOREACH t IN ARRAY ARRAY['k_group_result', 'k_outcome'] LOOP
        -- Read as the events are: a plain semi-join on the organisation, which the lists and
        -- counts that read every row of these tables plan once, not a call per row.
        EXECUTE format($p$CREATE POLICY read ON %1$I FOR SELECT
            USING ((SELECT korvel_reads_all())
                   OR EXISTS (SELECT 1 FROM k_ipra_mo m
                              WHERE m.prgid = %1$I.prgid
                                AND m.resp_mo_id = (SELECT korvel_desk_org())))$p$, t);
        EXECUTE format($p$CREATE POLICY record ON %I FOR INSERT
            WITH CHECK ((SELECT korvel_level()) = 10
                        OR ((SELECT korvel_level()) = 0 AND state IN (0, 1, 2)
                            AND korvel_own_ipra(prgid)))$p$, t);
        EXECUTE format($p$CREATE POLICY change ON %I FOR UPDATE
            USING ((SELECT korvel_level()) = 10
                   OR ((SELECT korvel_level()) = 0 AND state IN (0, 1) AND korvel_own_ipra(prgid))
                   OR ((SELECT korvel_level()) = 8 AND state = 2))
            WITH CHECK ((SELECT korvel_level()) = 10
                        OR ((SELECT korvel_level()) = 0 AND state IN (0, 1, 2)
                            AND korvel_own_ipra(prgid))
                        OR ((SELECT korvel_level()) = 8 AND state IN (1, 3)))$p$, t);
        EXECUTE format($p$CREATE POLICY remove ON %I FOR DELETE
            USING ((SELECT korvel_level()) = 10
                   OR ((SELECT korvel_level()) = 0 AND state IN (0, 1)
                       AND korvel_own_ipra(prgid)))$p$, t);
    END LOOP;
END
$$;
CREATE POLICY read ON k_result_reason FOR SELECT USING (true);
CREATE POLICY full_insert ON k_result_reason FOR INSERT
    WITH CHECK ((SELECT korvel_level()) = 10);
CREATE POLICY full_update ON k_result_reason FOR UPDATE
    USING ((SELECT korvel_level()) = 10) WITH CHECK ((SELECT korvel_level()) = 10);
CREATE POLICY full_delete ON k_result_reason FOR DELETE USING ((SELECT korvel_level()) = 10);

GRANT SELECT ON k_result_reason, k_group_result, k_outcome
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10;
GRANT INSERT, UPDATE, DELETE ON k_result_reason, k_group_result, k_outcome TO korvel_lvl10;
GRANT INSERT (prgid, typeid, done, reason_id, dt, note, state), DELETE ON k_group_result
    TO korvel_lvl0;
GRANT UPDATE (done, reason_id, dt, note, state) ON k_group_result TO korvel_lvl0;
GRANT INSERT (prgid, recover, compens, note, state), DELETE ON k_outcome TO korvel_lvl0;
GRANT UPDATE (recover, compens, note, state) ON k_outcome TO korvel_lvl0;
GRANT UPDATE (state) ON k_group_result, k_outcome TO korvel_lvl8;
GRANT EXECUTE ON FUNCTION korvel_group_result_check()
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
DO $$
BEGIN
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO korvel_lvl10',
                   pg_get_serial_sequence('public.k_result_reason', 'id'));
END
$$;

-- === Ready for the bureau ===================================================
GRANT EXECUTE ON FUNCTION korvel_report_days()
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;

-- === Closing an IPRA (k_close_reason, k_ipra_close) =======================
--
-- The reviewer (8) and full access (10) close an IPRA without execution and reopen it;
-- every level reads the closures of the IPRAs it reads; full access keeps the reasons'
-- dictionary. The refusal's closure is written by the result's trigger only (result_id is
-- no desk's column). The other levels may send the statement and are told in Russian why
-- it is refused; the policies hold it anyway. Every change is in the audit trail.
CREATE OR REPLACE FUNCTION korvel_ipra_close_check() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    -- A session of no level (the owner's tools; a shared session not signed in, which the
    -- policy refuses) is left to the policies.
    IF pg_catalog.pg_trigger_depth() = 1 THEN
        IF public.korvel_level() NOT IN (8, 10) THEN
            RAISE EXCEPTION 'Закрыть ИПРА может только проверяющий или полный доступ: ИПРА не закрыта'
                USING ERRCODE = '42501';
        END IF;
        IF NEW.result_id IS NOT NULL THEN
            RAISE EXCEPTION 'Закрытие по отказу записывает только принятый результат: ИПРА не закрыта'
                USING ERRCODE = '42501';
        END IF;
        IF NEW.reason_id IS NULL AND NEW.result_id IS NULL THEN
            RAISE EXCEPTION 'Не указана причина закрытия: ИПРА не закрыта' USING ERRCODE = '23514';
        END IF;
    END IF;
    NEW.login := (SELECT m.login FROM public.korvel_me() m);
    NEW.at := clock_timestamp();
    RETURN NEW;
END
$$;
ALTER FUNCTION korvel_ipra_close_check() OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_ipra_close_check() FROM PUBLIC;
CREATE OR REPLACE TRIGGER k_ipra_close_check BEFORE INSERT ON k_ipra_close FOR EACH ROW
    EXECUTE FUNCTION korvel_ipra_close_check();

DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['k_close_reason', 'k_ipra_close'] LOOP
        EXECUTE format('CREATE OR REPLACE TRIGGER %I AFTER INSERT OR UPDATE OR DELETE ON %I '
                       'FOR EACH ROW EXECUTE FUNCTION korvel_audit_row()', t || '_audit', t);
        PERFORM pg_temp.korvel_reset_policies(t);
    END LOOP;
END
$$;
CREATE POLICY read ON k_ipra_close FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_ipra_mo m
                      WHERE m.prgid = k_ipra_close.prgid AND m.resp_mo_id = (SELECT korvel_desk_org())));
CREATE POLICY close ON k_ipra_close FOR INSERT
    WITH CHECK ((SELECT korvel_level()) IN (8, 10) AND result_id IS NULL);
CREATE POLICY reopen ON k_ipra_close FOR DELETE USING ((SELECT korvel_level()) IN (8, 10));

CREATE POLICY read ON k_close_reason FOR SELECT USING (true);
CREATE POLICY full_insert ON k_close_reason FOR INSERT
    WITH CHECK ((SELECT korvel_level()) = 10);
CREATE POLICY full_update ON k_close_reason FOR UPDATE
    USING ((SELECT korvel_level()) = 10) WITH CHECK ((SELECT korvel_level()) = 10);
CREATE POLICY full_delete ON k_close_reason FOR DELETE USING ((SELECT korvel_level()) = 10);

GRANT SELECT ON k_close_reason, k_ipra_close TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10;
GRANT INSERT (prgid, reason_id, dt, note) ON k_ipra_close
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10;
GRANT DELETE ON k_ipra_close TO korvel_lvl8, korvel_lvl10;
GRANT INSERT, UPDATE, DELETE ON k_close_reason TO korvel_lvl10;
GRANT EXECUTE ON FUNCTION korvel_ipra_close_check(),
    korvel_ipra_state(integer, integer, integer, integer, boolean)
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
DO $$
BEGIN
    EXECUTE format('GRANT USAGE, SELECT ON SEQUENCE %s TO korvel_lvl10',
                   pg_get_serial_sequence('public.k_close_reason', 'id'));
END
$$;
-- === Sent to the bureau (k_bureau_sent) ======================================
--
-- The reviewer (8) and full access (10) mark ready IPRAs as sent, in one call for any
-- number of them (korvel_mark_sent, with the caller's own rights); every level that reads an
-- IPRA reads its mark. The organisation (0) sends its results to the reviewer, not to the
-- bureau, and level 5 reads. The mark and every later one are in the audit trail; what the
-- report is made of bumps the IPRA's version, so a change after sending shows.

-- What the report is made of changed: the IPRA's version goes up. The outcome's first
-- storing makes the row (a ready IPRA always has one); an accepted event counts as it is
-- accepted, changed or deleted, and when it stops being accepted.
CREATE OR REPLACE FUNCTION korvel_bureau_bump() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
    ipra integer := CASE WHEN TG_OP = 'DELETE' THEN OLD.prgid ELSE NEW.prgid END;
BEGIN
    IF TG_TABLE_NAME = 'k_evdt' THEN
        IF NOT (TG_OP <> 'INSERT' AND OLD.state = 3 OR TG_OP <> 'DELETE' AND NEW.state = 3) THEN
            RETURN NULL;
        END IF;
    END IF;
    IF TG_OP = 'UPDATE' AND to_jsonb(OLD) - 'udt' = to_jsonb(NEW) - 'udt' THEN
        RETURN NULL;  -- the same values written again
    END IF;
    IF TG_OP = 'UPDATE' AND OLD.prgid IS DISTINCT FROM NEW.prgid THEN
        UPDATE public.k_bureau_sent SET version = version + 1 WHERE prgid = OLD.prgid;
    END IF;
    IF TG_TABLE_NAME = 'k_outcome' AND TG_OP = 'INSERT' THEN
        INSERT INTO public.k_bureau_sent AS s (prgid) VALUES (ipra)
        ON CONFLICT (prgid) DO UPDATE SET version = s.version + 1;
    ELSE
        UPDATE public.k_bureau_sent SET version = version + 1 WHERE prgid = ipra;
    END IF;
    RETURN NULL;
END
$$;
ALTER FUNCTION korvel_bureau_bump() OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_bureau_bump() FROM PUBLIC;
CREATE OR REPLACE TRIGGER k_group_result_bureau AFTER INSERT OR UPDATE OR DELETE ON k_group_result
    FOR EACH ROW EXECUTE FUNCTION korvel_bureau_bump();
CREATE OR REPLACE TRIGGER k_outcome_bureau AFTER INSERT OR UPDATE OR DELETE ON k_outcome
    FOR EACH ROW EXECUTE FUNCTION korvel_bureau_bump();
CREATE OR REPLACE TRIGGER k_evdt_bureau AFTER INSERT OR UPDATE OR DELETE ON k_evdt
    FOR EACH ROW EXECUTE FUNCTION korvel_bureau_bump();

-- A mark: only by the levels that send, only of a ready IPRA, only of the version the
-- marker saw (a report changed since is not the one that was sent), never twice for one
-- version. Who and when are the server's. Only the mark's columns change.
CREATE OR REPLACE FUNCTION korvel_bureau_mark_check() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
DECLARE
    me record;
    num text;
BEGIN
    IF NEW.sent_version IS NOT DISTINCT FROM OLD.sent_version AND NEW.version <> OLD.version
       AND NEW.prgid = OLD.prgid AND NEW.sent_at IS NOT DISTINCT FROM OLD.sent_at
       AND NEW.login IS NOT DISTINCT FROM OLD.login THEN
        RETURN NEW;  -- a bump of the version
    END IF;
    SELECT m.login, m.lvl INTO me FROM public.korvel_me() m;
    IF NOT coalesce((SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = session_user), false)
       AND me.lvl IS DISTINCT FROM 8 AND me.lvl IS DISTINCT FROM 10 THEN
        RAISE EXCEPTION 'Уровень доступа % не отмечает отправку сведений в бюро: ничего не записано',
            coalesce(me.lvl::text, '-') USING ERRCODE = '42501';
    END IF;
    num := coalesce((SELECT btrim(p.prgnum) FROM public.prg p WHERE p.id = OLD.prgid), OLD.prgid::text);
    IF NEW.prgid <> OLD.prgid OR NEW.version <> OLD.version OR NEW.sent_version IS NULL THEN
        RAISE EXCEPTION 'ИПРА № %: отметку об отправке нельзя так изменить: ничего не записано', num
            USING ERRCODE = '42501';
    END IF;
    IF NEW.sent_version <> OLD.version THEN
        RAISE EXCEPTION 'ИПРА № % изменилась после того, как список был прочитан: обновите список; '
                        'ничего не записано', num USING ERRCODE = '40001';
    END IF;
    IF OLD.sent_version = OLD.version THEN
        RAISE EXCEPTION 'ИПРА № % уже отмечена как отправленная (% %): обновите список; ничего не '
                        'записано', num, to_char(OLD.sent_at, 'DD.MM.YYYY HH24:MI'), OLD.login
            USING ERRCODE = '40001';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.kv_bureau_ready r WHERE r.prgid = OLD.prgid) THEN
        RAISE EXCEPTION 'ИПРА № % не готова к отправке в бюро: ничего не записано', num
            USING ERRCODE = '23514';
    END IF;
    NEW.sent_at := clock_timestamp();
    NEW.login := me.login;
    RETURN NEW;
END
$$;
ALTER FUNCTION korvel_bureau_mark_check() OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_bureau_mark_check() FROM PUBLIC;
CREATE OR REPLACE TRIGGER k_bureau_sent_mark BEFORE UPDATE ON k_bureau_sent
    FOR EACH ROW EXECUTE FUNCTION korvel_bureau_mark_check();
CREATE OR REPLACE TRIGGER k_bureau_sent_audit AFTER UPDATE OF sent_version ON k_bureau_sent
    FOR EACH ROW EXECUTE FUNCTION korvel_audit_row();

-- Marks the IPRAs p_ids as sent, each at the version p_versions gives (as the list or the
-- document read it): all or none. Returns how many were marked.
CREATE OR REPLACE FUNCTION korvel_mark_sent(p_ids integer[], p_versions bigint[]) RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public AS $$
DECLARE
    n integer;
    missing integer;
BEGIN
    IF p_ids IS NULL OR p_versions IS NULL
       OR coalesce(array_length(p_ids, 1), 0) <> coalesce(array_length(p_versions, 1), 0) THEN
        RAISE EXCEPTION 'Не указаны ИПРА для отметки об отправке: ничего не записано'
            USING ERRCODE = '22023';
    END IF;
    UPDATE public.k_bureau_sent s SET sent_version = m.version
      FROM unnest(p_ids, p_versions) AS m(prgid, version)
     WHERE s.prgid = m.prgid;
    GET DIAGNOSTICS n = ROW_COUNT;
    IF n <> (SELECT count(DISTINCT x) FROM unnest(p_ids) x) THEN
        SELECT x INTO missing FROM unnest(p_ids) x
        WHERE NOT EXISTS (SELECT 1 FROM public.k_bureau_sent s WHERE s.prgid = x) LIMIT 1;
        RAISE EXCEPTION 'ИПРА № % не готова к отправке в бюро или недоступна: ничего не записано',
            coalesce((SELECT btrim(p.prgnum) FROM public.prg p WHERE p.id = missing),
                     missing::text, '-')
            USING ERRCODE = '23514';
    END IF;
    RETURN n;
END
$$;
ALTER FUNCTION korvel_mark_sent(integer[], bigint[]) OWNER TO korvel_owner;
REVOKE ALL ON FUNCTION korvel_mark_sent(integer[], bigint[]) FROM PUBLIC;

DO $$ BEGIN PERFORM pg_temp.korvel_reset_policies('k_bureau_sent'); END $$;
CREATE POLICY read ON k_bureau_sent FOR SELECT
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_ipra_mo m
                      WHERE m.prgid = k_bureau_sent.prgid AND m.resp_mo_id = (SELECT korvel_desk_org())));
-- Every row the level reads reaches the check above, which says in words why a level may
-- not mark; the new row is held to the marking levels all the same.
CREATE POLICY mark ON k_bureau_sent FOR UPDATE
    USING ((SELECT korvel_reads_all())
           OR EXISTS (SELECT 1 FROM k_ipra_mo m
                      WHERE m.prgid = k_bureau_sent.prgid AND m.resp_mo_id = (SELECT korvel_desk_org())))
    WITH CHECK ((SELECT korvel_level()) IN (8, 10));

GRANT SELECT ON k_bureau_sent, kv_bureau_sent, kv_bureau_ready, kv_bureau_complete
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10;
GRANT UPDATE (sent_version) ON k_bureau_sent TO korvel_lvl8, korvel_lvl10;
GRANT EXECUTE ON FUNCTION korvel_mark_sent(integer[], bigint[]) TO korvel_lvl8, korvel_lvl10;
GRANT EXECUTE ON FUNCTION korvel_bureau_mark_check()
    TO korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10, korvel_app;
