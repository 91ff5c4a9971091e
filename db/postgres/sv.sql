-- Session context variables: a value set by sv.set lives as a custom
-- setting of the session until the session ends; sv.get reads it back
-- (null when the variable was never set in this session).
CREATE SCHEMA IF NOT EXISTS sv;

CREATE OR REPLACE FUNCTION sv.set(name text, value text) RETURNS text
    LANGUAGE sql VOLATILE
AS $$ SELECT set_config('sv.' || $1, coalesce($2, ''), false) $$;

CREATE OR REPLACE FUNCTION sv.get(name text) RETURNS text
    LANGUAGE sql STABLE
AS $$ SELECT nullif(current_setting('sv.' || $1, true), '') $$;
