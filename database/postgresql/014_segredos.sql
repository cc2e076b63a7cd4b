-- Secrets that stay secret: a revoked access key keeps no wrap of the account's data key, and
-- an administrator who proves the account password may give the account a new data key.
SET LOCAL client_min_messages = warning;

-- A revoked key keeps no wrap, whoever revokes it and however.
UPDATE tb_acesso_conta SET chave_dados = NULL WHERE dta_revogacao IS NOT NULL;

CREATE FUNCTION varelo_acesso_revogado() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.dta_revogacao IS NOT NULL THEN
        NEW.chave_dados := NULL;
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER tg_acesso_revogado BEFORE INSERT OR UPDATE ON tb_acesso_conta
    FOR EACH ROW EXECUTE FUNCTION varelo_acesso_revogado();

-- The wrap of the account's data key under its password, for an administrator who proves
-- the password (the session may have come in by an access key): p_provas are the keys derived
-- from the typed password, as varelo_entrar_conta takes them. Failures count apart from the
-- login's (tipo 'R'), so a session is no free oracle for the account password; a failure is
-- counted, not raised. situacao: 'OK', 'INVALIDO' or 'ESPERA' (espera seconds).
CREATE FUNCTION varelo_embrulho_conta(p_provas text[], OUT situacao text, OUT espera integer,
                                      OUT embrulhada text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
    v_conta integer := varelo_conta();
    v_guardada text;
    v_aceita boolean;
BEGIN
    espera := 0;
    IF v_conta IS NULL OR NOT varelo_admin() THEN
        RAISE EXCEPTION 'Somente o administrador da conta troca a chave dos segredos da conta.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    espera := varelo_reservar_tentativa('R', v_conta, '');
    IF espera > 0 THEN
        situacao := 'ESPERA';
        RETURN;
    END IF;
    SELECT c.senha_contacloud, c.chave_dados_senha INTO v_guardada, embrulhada
      FROM tb_contacloud c WHERE c.id_contacloud = v_conta;
    v_aceita := varelo_senha_confere(v_guardada, p_provas);
    PERFORM varelo_registrar_tentativa('R', v_conta, '', v_aceita);
    IF NOT v_aceita THEN
        embrulhada := NULL;
    END IF;
    situacao := CASE WHEN v_aceita THEN 'OK' ELSE 'INVALIDO' END;
END $$;

-- A new data key for the session's account: its wrap under the password replaces p_anterior
-- (nothing happens when another workstation changed it first: false), and every access key's
-- wrap of the old one goes. The caller re-encrypts the secrets in the same transaction.
CREATE FUNCTION varelo_rotacionar_chave_conta(p_provas text[], p_anterior text, p_nova text)
RETURNS boolean LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
    v_conta integer := varelo_conta();
    v_aceita boolean;
BEGIN
    IF v_conta IS NULL OR NOT varelo_admin() THEN
        RAISE EXCEPTION 'Somente o administrador da conta troca a chave dos segredos da conta.'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF coalesce(p_nova, '') = '' THEN
        RAISE EXCEPTION 'Chave nova vazia.';
    END IF;
    -- The password is proved here again, under the same count as varelo_embrulho_conta, so
    -- this is no free oracle either.
    IF varelo_reservar_tentativa('R', v_conta, '') > 0 THEN
        RETURN false;
    END IF;
    v_aceita := varelo_senha_confere((SELECT c.senha_contacloud FROM tb_contacloud c
                                       WHERE c.id_contacloud = v_conta), p_provas);
    PERFORM varelo_registrar_tentativa('R', v_conta, '', v_aceita);
    IF NOT v_aceita THEN
        RETURN false;
    END IF;
    UPDATE tb_contacloud c SET chave_dados_senha = p_nova
     WHERE c.id_contacloud = v_conta
       AND coalesce(c.chave_dados_senha, '') = coalesce(p_anterior, '');
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    UPDATE tb_acesso_conta a SET chave_dados = NULL WHERE a.id_contacloud = v_conta;
    RETURN true;
END $$;

-- Privileges of a workstation role: what the policies above then narrow to one account.
-- Password hashes, key wraps, access key digests, sessions and failure counters are out of its
-- reach; it changes them only through the functions above.
CREATE OR REPLACE FUNCTION varelo_conceder_estacao(p_papel name) RETURNS void LANGUAGE plpgsql AS $$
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
                                  'varelo_dono', 'varelo_id_usuario', 'varelo_embrulho_conta',
                                  'varelo_rotacionar_chave_conta')
    LOOP
        EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', f.assinatura, p_papel);
    END LOOP;
    INSERT INTO tb_papel_estacao (papel) VALUES (p_papel) ON CONFLICT DO NOTHING;
END $$;

-- The functions above, as 013 sets its own: the schema first, temporary objects last; run only
-- by the roles varelo_conceder_estacao names.
DO $$
DECLARE
    f record;
BEGIN
    FOR f IN SELECT p.oid::regprocedure AS assinatura, p.prosecdef AS definidor FROM pg_proc p
              WHERE p.pronamespace = current_schema()::regnamespace
                AND p.proname IN ('varelo_acesso_revogado', 'varelo_embrulho_conta',
                                  'varelo_rotacionar_chave_conta', 'varelo_conceder_estacao')
    LOOP
        EXECUTE format('ALTER FUNCTION %s SET search_path = %I, pg_temp', f.assinatura,
                       current_schema());
        IF f.definidor OR f.assinatura::text LIKE 'varelo_conceder_estacao%' THEN
            EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f.assinatura);
        END IF;
    END LOOP;
END $$;
