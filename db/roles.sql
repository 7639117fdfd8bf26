-- Roles of korvel (cluster-wide, so created once per server and shared by
-- every korvel database on it). Idempotent; needs a superuser.
--
--   korvel_owner  owns every object of the schema; cannot log in. It may
--                 create roles, which only its own functions do (the
--                 administration commands create one role per login).
--   korvel_lvl0, korvel_lvl5, korvel_lvl8, korvel_lvl10
--                 one group per access level, holding that level's rights;
--                 in database sign-in mode every login is a role in one.
--   korvel_app    the one account of shared sign-in mode. It holds the
--                 rights of level 10 but sees and changes nothing until the
--                 session has signed in as a login, and then only what that
--                 login's level may (row-level security).
--
-- None of them is a superuser, may create databases, bypasses row-level
-- security or may reach server files or programs.

SET client_min_messages = warning;

DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['korvel_owner', 'korvel_lvl0', 'korvel_lvl5', 'korvel_lvl8',
                             'korvel_lvl10'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
            EXECUTE format('CREATE ROLE %I NOLOGIN', r);
        END IF;
        EXECUTE format('ALTER ROLE %I NOLOGIN NOSUPERUSER NOCREATEDB NOREPLICATION NOBYPASSRLS '
                       'INHERIT', r);
    END LOOP;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korvel_app') THEN
        CREATE ROLE korvel_app LOGIN;
    END IF;
END
$$;

ALTER ROLE korvel_owner CREATEROLE;
ALTER ROLE korvel_app LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS INHERIT;
DO $$
DECLARE
    r text;
BEGIN
    FOREACH r IN ARRAY ARRAY['korvel_lvl0', 'korvel_lvl5', 'korvel_lvl8', 'korvel_lvl10'] LOOP
        EXECUTE format('ALTER ROLE %I NOCREATEROLE', r);
    END LOOP;
END
$$;

-- The shared account works with the rights of level 10, narrowed by the
-- policies to the signed-in login's level.
GRANT korvel_lvl10 TO korvel_app;
-- The owner's sign-in functions read the start time of the shared account's
-- own server sessions, which the server shows only to that role's members.
GRANT korvel_app TO korvel_owner;

-- No korvel role may run server programs or read and write server files.
DO $$
DECLARE
    r text;
    p text;
BEGIN
    FOREACH r IN ARRAY ARRAY['korvel_owner', 'korvel_lvl0', 'korvel_lvl5', 'korvel_lvl8',
                             'korvel_lvl10', 'korvel_app'] LOOP
        FOREACH p IN ARRAY ARRAY['pg_execute_server_program', 'pg_read_server_files',
                                 'pg_write_server_files'] LOOP
            IF pg_has_role(r, p, 'MEMBER') THEN
                EXECUTE format('REVOKE %I FROM %I', p, r);
            END IF;
        END LOOP;
    END LOOP;
END
$$;

-- The typed password of a shared-mode sign-in never reaches the server, but
-- keep the shared account's statement parameters out of the server log all
-- the same.
ALTER ROLE korvel_app SET log_parameter_max_length = 0;
ALTER ROLE korvel_app SET log_parameter_max_length_on_error = 0;
