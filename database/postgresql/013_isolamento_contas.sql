-- Accounts isolated by the database. Workstations log on as a role of their own (see
-- varelo_conceder_estacao) that owns nothing: every row it reaches carries the account of a
-- session that a login function opened after checking a password or an access key. The
-- session is named by a random token the workstation holds (setting varelo.sessao); only its
-- SHA-256 is stored, in a table the workstation cannot read, so no value a workstation writes
-- names another account's session. The owner of the database is not bound by any of this.
SET LOCAL client_min_messages = warning;

CREATE TABLE tb_instalacao (
    id      INTEGER NOT NULL PRIMARY KEY CHECK (id = 1),
    -- The role that installed the schema: the only one whose varelo.id_usuario is believed.
    dono    NAME    NOT NULL,
    -- Seeds the stand-in salts of logins that do not exist.
    segredo BYTEA   NOT NULL
);
INSERT INTO tb_instalacao (id, dono, segredo)
VALUES (1, current_user,
        sha256(convert_to(gen_random_uuid()::text || gen_random_uuid()::text ||
                          clock_timestamp()::text, 'UTF8')));

-- Roles granted by varelo_conceder_estacao, granted again after every upgrade.
CREATE TABLE tb_papel_estacao (
    papel NAME NOT NULL PRIMARY KEY
);

CREATE TABLE tb_sessao (
    token_sha256  BYTEA       NOT NULL PRIMARY KEY,
    id_contacloud INTEGER     NOT NULL REFERENCES tb_contacloud (id_contacloud) ON DELETE CASCADE,
    id_usuario    INTEGER,
    flg_is_admin  VARCHAR(1)  NOT NULL DEFAULT 'N',
    dta_criacao   TIMESTAMPTZ NOT NULL,
    dta_expiracao TIMESTAMPTZ NOT NULL
);

-- Failed logins are counted per source as well: a stranger's tries no longer lock an office's
-- own workstations out.
ALTER TABLE tb_falha_login ADD COLUMN origem VARCHAR(64) NOT NULL DEFAULT '';
ALTER TABLE tb_falha_login DROP CONSTRAINT tb_falha_login_pkey;
ALTER TABLE tb_falha_login ADD PRIMARY KEY (tipo, id_contacloud, login, origem);

-- Who this connection is ---------------------------------------------------------------------

CREATE FUNCTION varelo_token_sessao() RETURNS bytea LANGUAGE sql STABLE
    AS $$SELECT sha256(convert_to(coalesce(current_setting('varelo.sessao', true), ''), 'UTF8'))$$;

CREATE FUNCTION varelo_conta() RETURNS integer LANGUAGE sql STABLE SECURITY DEFINER
    AS $$SELECT s.id_contacloud FROM tb_sessao s
           WHERE s.token_sha256 = varelo_token_sessao() AND s.dta_expiracao > now()$$;

CREATE FUNCTION varelo_usuario() RETURNS integer LANGUAGE sql STABLE SECURITY DEFINER
    AS $$SELECT s.id_usuario FROM tb_sessao s
           WHERE s.token_sha256 = varelo_token_sessao() AND s.dta_expiracao > now()$$;

CREATE FUNCTION varelo_admin() RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER
    AS $$SELECT coalesce((SELECT s.flg_is_admin = 'S' AND s.id_usuario IS NOT NULL
                            FROM tb_sessao s
                           WHERE s.token_sha256 = varelo_token_sessao()
                             AND s.dta_expiracao > now()), false)$$;

-- Whether this connection logged on as the database's owner (or a role it belongs to), whom
-- nothing here binds.
CREATE FUNCTION varelo_dono() RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER
    AS $$SELECT EXISTS (SELECT 1 FROM tb_instalacao i JOIN pg_roles r ON r.rolname = i.dono
                         WHERE pg_has_role(session_user, r.oid, 'MEMBER'))$$;

-- The user the log triggers record: the session's, never a value the workstation sets. The
-- owner may still say whom it acts for (it could write anything anyway).
CREATE OR REPLACE FUNCTION varelo_id_usuario() RETURNS integer LANGUAGE plpgsql STABLE
SECURITY DEFINER AS $$
DECLARE
    v_conta integer;
    v_usuario integer;
BEGIN
    SELECT s.id_contacloud, s.id_usuario INTO v_conta, v_usuario FROM tb_sessao s
     WHERE s.token_sha256 = varelo_token_sessao() AND s.dta_expiracao > now();
    IF v_conta IS NOT NULL THEN
        RETURN v_usuario;
    END IF;
    IF varelo_dono() THEN
        RETURN nullif(current_setting('varelo.id_usuario', true), '')::integer;
    END IF;
    RETURN NULL;
END $$;

-- Login ---------------------------------------------------------------------------------------

-- A salted hash as the client writes it; anything else is an old MD5 or damaged.
CREATE FUNCTION varelo_hash_lento(p_guardada text) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS $$SELECT coalesce(p_guardada ~ '^pbkdf2-sha256\$[0-9]{1,9}\$[^$]+\$[^$]+$', false)$$;

-- The seconds this key of (step, account, login, source) must still wait; 0 lets the caller
-- check one try. The counter row stays locked until the caller's transaction ends, so
-- parallel tries on one key are checked one after another and each counts.
CREATE FUNCTION varelo_reservar_tentativa(p_tipo text, p_conta integer, p_login text)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_login text := left(lower(btrim(coalesce(p_login, ''))), 100);
    v_origem text := coalesce(host(inet_client_addr()), 'local');
    v_tentativas integer;
    v_ultima text;
    v_espera integer;
    v_passados integer;
BEGIN
    INSERT INTO tb_falha_login (tipo, id_contacloud, login, origem, tentativas, dta_ultima_falha)
    VALUES (p_tipo, p_conta, v_login, v_origem, 0, '') ON CONFLICT DO NOTHING;
    SELECT f.tentativas, f.dta_ultima_falha INTO v_tentativas, v_ultima FROM tb_falha_login f
     WHERE f.tipo = p_tipo AND f.id_contacloud = p_conta AND f.login = v_login
       AND f.origem = v_origem FOR UPDATE;
    -- The first three are free, then each failure doubles the wait, up to 15 minutes.
    IF v_tentativas < 3 THEN
        RETURN 0;
    END IF;
    v_espera := least(15 * (1 << least(v_tentativas - 3, 6)), 900);
    v_passados := greatest(floor(extract(epoch FROM (now() AT TIME ZONE 'UTC') -
                                               replace(replace(v_ultima, 'T', ' '), 'Z', '')::timestamp)), 0);
    RETURN greatest(v_espera - v_passados, 0);
END $$;

CREATE FUNCTION varelo_registrar_tentativa(p_tipo text, p_conta integer, p_login text,
                                           p_aceita boolean)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    v_login text := left(lower(btrim(coalesce(p_login, ''))), 100);
    v_origem text := coalesce(host(inet_client_addr()), 'local');
BEGIN
    IF p_aceita THEN
        DELETE FROM tb_falha_login f WHERE f.tipo = p_tipo AND f.id_contacloud = p_conta
           AND f.login = v_login AND f.origem = v_origem;
    ELSE
        UPDATE tb_falha_login f SET tentativas = f.tentativas + 1,
               dta_ultima_falha = to_char(clock_timestamp() AT TIME ZONE 'UTC',
                                          'YYYY-MM-DD"T"HH24:MI:SS"Z"')
         WHERE f.tipo = p_tipo AND f.id_contacloud = p_conta AND f.login = v_login
           AND f.origem = v_origem;
    END IF;
END $$;

-- The salt a login that does not exist answers with: the same every time, shaped as a real one.
CREATE FUNCTION varelo_sal_ficticio(p_tipo text, p_login text) RETURNS text LANGUAGE sql STABLE
    AS $$SELECT encode(substr(sha256(i.segredo || convert_to(p_tipo || lower(btrim(coalesce(p_login, ''))), 'UTF8')), 1, 16), 'base64')
            FROM tb_instalacao i$$;

-- The iteration count of the newest password hash, so a stand-in costs the client what a real
-- login costs.
CREATE FUNCTION varelo_iteracoes_comuns() RETURNS integer LANGUAGE sql STABLE
    AS $$SELECT coalesce((SELECT split_part(c.senha_contacloud, '$', 2)::integer
                            FROM tb_contacloud c
                           WHERE varelo_hash_lento(c.senha_contacloud)
                           ORDER BY c.id_contacloud DESC LIMIT 1), 600000)$$;

-- A stored password against the proofs a client derived from what was typed: the derived key
-- of a salted hash ("pbkdf2-sha256$iterations$salt$key"), or the MD5 of an old one.
CREATE FUNCTION varelo_senha_confere(p_guardada text, p_provas text[]) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(CASE WHEN varelo_hash_lento(p_guardada)
                         THEN split_part(p_guardada, '$', 4) <> ''
                              AND split_part(p_guardada, '$', 4) = ANY (p_provas)
                         ELSE length(btrim(p_guardada)) = 32
                              AND upper(btrim(p_guardada)) IN (SELECT upper(x) FROM unnest(p_provas) x)
                    END, false)$$;

CREATE FUNCTION varelo_parametros_senha(p_guardada text, OUT iteracoes integer, OUT sal text)
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN varelo_hash_lento(p_guardada) THEN split_part(p_guardada, '$', 2)::integer ELSE 0 END,
           CASE WHEN varelo_hash_lento(p_guardada) THEN split_part(p_guardada, '$', 3) ELSE '' END$$;

-- A new session of the account for this connection; its token is returned once.
CREATE FUNCTION varelo_abrir_sessao(p_conta integer) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    v_token text := replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '');
BEGIN
    DELETE FROM tb_sessao s WHERE s.dta_expiracao < now();
    INSERT INTO tb_sessao (token_sha256, id_contacloud, dta_criacao, dta_expiracao)
    VALUES (sha256(convert_to(v_token, 'UTF8')), p_conta, now(), now() + interval '24 hours');
    PERFORM set_config('varelo.sessao', v_token, false);
    RETURN v_token;
END $$;

-- Salts of the accounts a login (e-mail or CPF) names, in account order; iterations 0 for an
-- old MD5 hash. A login naming none answers like one naming one.
CREATE FUNCTION varelo_sais_conta(p_login text) RETURNS TABLE (iteracoes integer, sal text)
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
BEGIN
    RETURN QUERY SELECT (varelo_parametros_senha(c.senha_contacloud)).*
                   FROM tb_contacloud c
                  WHERE c.email_contacloud = p_login OR c.cpf_contacloud = p_login
                  ORDER BY c.id_contacloud;
    IF NOT FOUND THEN
        RETURN QUERY SELECT varelo_iteracoes_comuns(), varelo_sal_ficticio('C', p_login);
    END IF;
END $$;

-- The account step. p_provas: the keys derived from the typed password with each salt of
-- varelo_sais_conta (the MD5 for iterations 0); p_resumo_chave: the SHA-256 of the typed text
-- read as an access key; p_nova_senha: a fresh hash replacing an old MD5 that matched.
-- situacao: 'OK', 'INVALIDO' or 'ESPERA' (espera seconds). A failure is counted, not raised,
-- so that the count stays.
CREATE FUNCTION varelo_entrar_conta(p_login text, p_provas text[], p_resumo_chave text,
                                    p_nova_senha text)
RETURNS TABLE (situacao text, espera integer, sessao text, id_contacloud integer,
               nome_contacloud text, email_contacloud text, cpf_contacloud text,
               chave_embrulhada text, por_acesso boolean)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
#variable_conflict use_column
DECLARE
    v_espera integer;
    v_conta tb_contacloud%ROWTYPE;
    v_embrulhada text;
    v_pela_chave integer;
    v_achou boolean := false;
    v_acesso boolean := false;
BEGIN
    v_espera := varelo_reservar_tentativa('C', 0, p_login);
    IF v_espera > 0 THEN
        RETURN QUERY SELECT 'ESPERA'::text, v_espera, NULL::text, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text, false;
        RETURN;
    END IF;
    FOR v_conta IN SELECT * FROM tb_contacloud c
                    WHERE c.email_contacloud = p_login OR c.cpf_contacloud = p_login
                    ORDER BY c.id_contacloud LOOP
        IF varelo_senha_confere(v_conta.senha_contacloud, p_provas) THEN
            v_achou := true;
            IF NOT varelo_hash_lento(v_conta.senha_contacloud) AND varelo_hash_lento(p_nova_senha) THEN
                UPDATE tb_contacloud c SET senha_contacloud = p_nova_senha
                 WHERE c.id_contacloud = v_conta.id_contacloud;
            END IF;
            v_embrulhada := v_conta.chave_dados_senha;
            EXIT;
        END IF;
    END LOOP;
    IF NOT v_achou AND coalesce(p_resumo_chave, '') <> '' THEN
        SELECT c.id_contacloud, a.chave_dados INTO v_pela_chave, v_embrulhada
          FROM tb_contacloud c JOIN tb_acesso_conta a ON a.id_contacloud = c.id_contacloud
         WHERE (c.email_contacloud = p_login OR c.cpf_contacloud = p_login)
           AND a.chave_sha256 = p_resumo_chave AND a.dta_revogacao IS NULL
         LIMIT 1;
        IF v_pela_chave IS NOT NULL THEN
            SELECT * INTO v_conta FROM tb_contacloud c WHERE c.id_contacloud = v_pela_chave;
            v_achou := true;
            v_acesso := true;
        END IF;
    END IF;
    PERFORM varelo_registrar_tentativa('C', 0, p_login, v_achou);
    IF NOT v_achou THEN
        RETURN QUERY SELECT 'INVALIDO'::text, 0, NULL::text, NULL::integer, NULL::text,
                            NULL::text, NULL::text, NULL::text, false;
        RETURN;
    END IF;
    RETURN QUERY SELECT 'OK'::text, 0, varelo_abrir_sessao(v_conta.id_contacloud),
                        v_conta.id_contacloud, v_conta.nome_contacloud::text,
                        v_conta.email_contacloud::text, v_conta.cpf_contacloud::text,
                        v_embrulhada, v_acesso;
END $$;

-- Salts of the active users of the session's account a login (e-mail) names.
CREATE FUNCTION varelo_sais_usuario(p_login text) RETURNS TABLE (iteracoes integer, sal text)
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
DECLARE
    v_conta integer := varelo_conta();
BEGIN
    RETURN QUERY SELECT (varelo_parametros_senha(u.senha_usuario)).*
                   FROM tb_usuario u
                  WHERE u.id_contacloud = v_conta AND u.flg_ativo = 'S'
                    AND u.email_usuario = p_login
                  ORDER BY u.id_usuario;
    IF NOT FOUND THEN
        RETURN QUERY SELECT varelo_iteracoes_comuns(),
                            varelo_sal_ficticio('U' || coalesce(v_conta, 0), p_login);
    END IF;
END $$;

-- The user step, on a session the account step opened: the session takes the user and its
-- administrator flag. Same answers as varelo_entrar_conta.
CREATE FUNCTION varelo_entrar_usuario(p_login text, p_provas text[], p_nova_senha text)
RETURNS TABLE (situacao text, espera integer, id_usuario integer, nome_usuario text,
               email_usuario text, cpf_usuario text, fone_usuario text, flg_is_admin text,
               flg_cadcontrib text, flg_evtfechamento text, flg_evtreabertura text,
               flg_evtexcluir text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
#variable_conflict use_column
DECLARE
    v_conta integer := varelo_conta();
    v_espera integer;
    v_usuario tb_usuario%ROWTYPE;
    v_achou boolean := false;
BEGIN
    IF v_conta IS NULL THEN
        RETURN QUERY SELECT 'INVALIDO'::text, 0, NULL::integer, NULL::text, NULL::text,
                            NULL::text, NULL::text, NULL::text, NULL::text, NULL::text,
                            NULL::text, NULL::text;
        RETURN;
    END IF;
    v_espera := varelo_reservar_tentativa('U', v_conta, p_login);
    IF v_espera > 0 THEN
        RETURN QUERY SELECT 'ESPERA'::text, v_espera, NULL::integer, NULL::text, NULL::text,
                            NULL::text, NULL::text, NULL::text, NULL::text, NULL::text,
                            NULL::text, NULL::text;
        RETURN;
    END IF;
    FOR v_usuario IN SELECT * FROM tb_usuario u
                      WHERE u.id_contacloud = v_conta AND u.flg_ativo = 'S'
                        AND u.email_usuario = p_login ORDER BY u.id_usuario LOOP
        IF varelo_senha_confere(v_usuario.senha_usuario, p_provas) THEN
            v_achou := true;
            IF NOT varelo_hash_lento(v_usuario.senha_usuario) AND varelo_hash_lento(p_nova_senha) THEN
                UPDATE tb_usuario u SET senha_usuario = p_nova_senha
                 WHERE u.id_contacloud = v_conta AND u.id_usuario = v_usuario.id_usuario;
            END IF;
            EXIT;
        END IF;
    END LOOP;
    PERFORM varelo_registrar_tentativa('U', v_conta, p_login, v_achou);
    IF NOT v_achou THEN
        RETURN QUERY SELECT 'INVALIDO'::text, 0, NULL::integer, NULL::text, NULL::text,
                            NULL::text, NULL::text, NULL::text, NULL::text, NULL::text,
                            NULL::text, NULL::text;
        RETURN;
    END IF;
    UPDATE tb_sessao s SET id_usuario = v_usuario.id_usuario,
           flg_is_admin = coalesce(v_usuario.flg_is_admin, 'N'),
           dta_expiracao = now() + interval '24 hours'
     WHERE s.token_sha256 = varelo_token_sessao();
    RETURN QUERY SELECT 'OK'::text, 0, v_usuario.id_usuario, v_usuario.nome_usuario::text,
                        v_usuario.email_usuario::text, v_usuario.cpf_usuario::text,
                        v_usuario.fone_usuario::text, v_usuario.flg_is_admin::text,
                        v_usuario.flg_cadcontrib::text, v_usuario.flg_evtfechamento::text,
                        v_usuario.flg_evtreabertura::text, v_usuario.flg_evtexcluir::text;
END $$;

-- Ends this connection's session (the token no longer opens anything, on any connection).
CREATE FUNCTION varelo_sair() RETURNS void LANGUAGE sql VOLATILE SECURITY DEFINER
    AS $$DELETE FROM tb_sessao s WHERE s.token_sha256 = varelo_token_sessao()$$;

-- The data key's wrap under the account password, replaced only if it still is p_anterior
-- (another workstation may have made one first). A new wrap means a new key: the access keys'
-- wraps of the old one are dropped. Returns the wrap in force.
CREATE FUNCTION varelo_guardar_chave_conta(p_anterior text, p_nova text) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
    v_conta integer := varelo_conta();
BEGIN
    IF v_conta IS NULL THEN
        RAISE EXCEPTION 'Sessão sem conta: entre na conta antes de guardar a chave.';
    END IF;
    UPDATE tb_contacloud c SET chave_dados_senha = p_nova
     WHERE c.id_contacloud = v_conta AND coalesce(c.chave_dados_senha, '') = coalesce(p_anterior, '');
    IF FOUND THEN
        UPDATE tb_acesso_conta a SET chave_dados = NULL WHERE a.id_contacloud = v_conta;
        RETURN p_nova;
    END IF;
    RETURN (SELECT c.chave_dados_senha FROM tb_contacloud c WHERE c.id_contacloud = v_conta);
END $$;

-- A new account and its first user, an administrator with the same password hash.
CREATE FUNCTION varelo_criar_conta(p_nome text, p_email text, p_senha text, p_cpf text,
                                   p_empresa text, p_cargo text)
RETURNS integer LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
    v_conta integer := nextval('seq_contacloud');
BEGIN
    IF NOT varelo_hash_lento(p_senha) THEN
        RAISE EXCEPTION 'Senha sem o hash esperado.';
    END IF;
    INSERT INTO tb_contacloud (id_contacloud, nome_contacloud, email_contacloud,
                               senha_contacloud, cpf_contacloud, empresa_contacloud,
                               cargo_contacloud, flg_aceite_termo)
    VALUES (v_conta, p_nome, p_email, p_senha, p_cpf, p_empresa, p_cargo, 'S');
    INSERT INTO tb_usuario (id_contacloud, id_usuario, nome_usuario, email_usuario,
                            senha_usuario, flg_ativo, flg_is_admin)
    VALUES (v_conta, nextval('seq_usuario'), p_nome, p_email, p_senha, 'S', 'S');
    RETURN v_conta;
END $$;

-- Rows of the session's account only ---------------------------------------------------------

-- A non-administrator edits its own row but not its rights (nor anyone's keys).
CREATE FUNCTION varelo_direitos_usuario() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF varelo_dono() OR varelo_admin() THEN
        RETURN NEW;
    END IF;
    IF NEW.id_contacloud IS DISTINCT FROM OLD.id_contacloud
       OR NEW.id_usuario IS DISTINCT FROM OLD.id_usuario
       OR NEW.flg_ativo IS DISTINCT FROM OLD.flg_ativo
       OR NEW.flg_is_admin IS DISTINCT FROM OLD.flg_is_admin
       OR NEW.flg_cadcontrib IS DISTINCT FROM OLD.flg_cadcontrib
       OR NEW.flg_evtfechamento IS DISTINCT FROM OLD.flg_evtfechamento
       OR NEW.flg_evtreabertura IS DISTINCT FROM OLD.flg_evtreabertura
       OR NEW.flg_evtexcluir IS DISTINCT FROM OLD.flg_evtexcluir THEN
        RAISE EXCEPTION 'Somente um administrador altera os direitos de um usuário.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER tg_direitos_usuario BEFORE UPDATE ON tb_usuario
    FOR EACH ROW EXECUTE FUNCTION varelo_direitos_usuario();

DO $$
DECLARE
    t record;
BEGIN
    FOR t IN SELECT c.table_name FROM information_schema.columns c
              JOIN information_schema.tables x
                ON x.table_schema = c.table_schema AND x.table_name = c.table_name
             WHERE c.table_schema = current_schema() AND c.column_name = 'id_contacloud'
               AND x.table_type = 'BASE TABLE'
               AND c.table_name NOT IN ('tb_usuario', 'tb_acesso_conta', 'tb_falha_login',
                                        'tb_sessao')
    LOOP
        EXECUTE format('ALTER TABLE %I ENABLE ROW LEVEL SECURITY', t.table_name);
        EXECUTE format('CREATE POLICY conta ON %I USING (id_contacloud = (SELECT varelo_conta())) '
                       'WITH CHECK (id_contacloud = (SELECT varelo_conta()))', t.table_name);
    END LOOP;
END $$;

-- Users: everyone of the account reads them; an administrator adds and removes them; a row is
-- changed by an administrator, by its own user, or on the account step (the account's
-- password proved, as the user step's "forgot my password" needs).
ALTER TABLE tb_usuario ENABLE ROW LEVEL SECURITY;
CREATE POLICY ler ON tb_usuario FOR SELECT USING (id_contacloud = (SELECT varelo_conta()));
CREATE POLICY incluir ON tb_usuario FOR INSERT
    WITH CHECK (id_contacloud = (SELECT varelo_conta()) AND (SELECT varelo_admin()));
CREATE POLICY alterar ON tb_usuario FOR UPDATE
    USING (id_contacloud = (SELECT varelo_conta())
           AND ((SELECT varelo_admin()) OR (SELECT varelo_usuario()) IS NULL
                OR id_usuario = (SELECT varelo_usuario())))
    WITH CHECK (id_contacloud = (SELECT varelo_conta()));
CREATE POLICY excluir ON tb_usuario FOR DELETE
    USING (id_contacloud = (SELECT varelo_conta()) AND (SELECT varelo_admin()));

-- Access keys: issued and revoked by an administrator.
ALTER TABLE tb_acesso_conta ENABLE ROW LEVEL SECURITY;
CREATE POLICY ler ON tb_acesso_conta FOR SELECT USING (id_contacloud = (SELECT varelo_conta()));
CREATE POLICY incluir ON tb_acesso_conta FOR INSERT
    WITH CHECK (id_contacloud = (SELECT varelo_conta()) AND (SELECT varelo_admin()));
CREATE POLICY alterar ON tb_acesso_conta FOR UPDATE
    USING (id_contacloud = (SELECT varelo_conta()) AND (SELECT varelo_admin()))
    WITH CHECK (id_contacloud = (SELECT varelo_conta()));

-- Privileges of a workstation role: what the policies above then narrow to one account.
-- Password hashes, key wraps, access key digests, sessions and failure counters are out of its
-- reach; it changes them only through the functions above.
CREATE FUNCTION varelo_conceder_estacao(p_papel name) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    t record;
    f record;
BEGIN
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), p_papel);
    FOR t IN SELECT x.table_name,
                    EXISTS (SELECT 1 FROM information_schema.columns c
                             WHERE c.table_schema = x.table_schema
                               AND c.table_name = x.table_name
                               AND c.column_name = 'id_contacloud') AS da_conta
               FROM information_schema.tables x
              WHERE x.table_schema = current_schema() AND x.table_type = 'BASE TABLE'
    LOOP
        EXECUTE format('REVOKE ALL ON %I FROM %I', t.table_name, p_papel);
        IF t.table_name IN ('tb_falha_login', 'tb_sessao', 'tb_instalacao', 'tb_papel_estacao') THEN
            CONTINUE;
        ELSIF t.table_name = 'tb_contacloud' THEN
            EXECUTE format('GRANT SELECT (id_contacloud, nome_contacloud, email_contacloud, '
                           'cpf_contacloud, empresa_contacloud, cargo_contacloud, '
                           'flg_aceite_termo, flg_ativo), UPDATE (nome_contacloud, '
                           'empresa_contacloud, cargo_contacloud, flg_aceite_termo) '
                           'ON tb_contacloud TO %I', p_papel);
        ELSIF t.table_name = 'tb_usuario' THEN
            EXECUTE format('GRANT SELECT (id_contacloud, id_usuario, nome_usuario, email_usuario, '
                           'cpf_usuario, fone_usuario, flg_ativo, flg_is_admin, flg_cadcontrib, '
                           'flg_evtfechamento, flg_evtreabertura, flg_evtexcluir), INSERT, '
                           'UPDATE (nome_usuario, email_usuario, senha_usuario, cpf_usuario, '
                           'fone_usuario, flg_ativo, flg_is_admin, flg_cadcontrib, '
                           'flg_evtfechamento, flg_evtreabertura, flg_evtexcluir), DELETE '
                           'ON tb_usuario TO %I', p_papel);
        ELSIF t.table_name = 'tb_acesso_conta' THEN
            EXECUTE format('GRANT SELECT (id_acesso_conta, id_contacloud, id_usuario, '
                           'dta_criacao, dta_revogacao), INSERT, UPDATE (dta_revogacao) '
                           'ON tb_acesso_conta TO %I', p_papel);
        ELSIF t.da_conta THEN
            EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %I TO %I', t.table_name, p_papel);
        ELSE
            EXECUTE format('GRANT SELECT ON %I TO %I', t.table_name, p_papel);
        END IF;
    END LOOP;
    EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO %I', current_schema(), p_papel);
    FOR f IN SELECT p.oid::regprocedure AS assinatura FROM pg_proc p
              WHERE p.pronamespace = current_schema()::regnamespace
                AND p.proname IN ('varelo_sais_conta', 'varelo_entrar_conta',
                                  'varelo_sais_usuario', 'varelo_entrar_usuario', 'varelo_sair',
                                  'varelo_guardar_chave_conta', 'varelo_criar_conta',
                                  'varelo_conta', 'varelo_usuario', 'varelo_admin',
                                  'varelo_dono', 'varelo_id_usuario',
                                  -- version 14's: granted once they exist
                                  'varelo_embrulho_conta', 'varelo_rotacionar_chave_conta')
    LOOP
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', f.assinatura, p_papel);
    END LOOP;
    INSERT INTO tb_papel_estacao (papel) VALUES (p_papel) ON CONFLICT DO NOTHING;
END $$;

-- Functions that run as the owner see only the schema, then temporary objects last, so that
-- nothing a workstation creates can stand in for a table they read. They run for the roles
-- varelo_conceder_estacao names, not for everyone.
DO $$
DECLARE
    f record;
BEGIN
    FOR f IN SELECT p.oid::regprocedure AS assinatura, p.prosecdef AS definidor FROM pg_proc p
              WHERE p.pronamespace = current_schema()::regnamespace
                AND p.proname LIKE 'varelo\_%'
    LOOP
        EXECUTE format('ALTER FUNCTION %s SET search_path = %I, pg_temp', f.assinatura,
                       current_schema());
        IF f.definidor OR f.assinatura::text LIKE 'varelo_conceder_estacao%' THEN
            EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f.assinatura);
        END IF;
    END LOOP;
END $$;
