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

-- The functions above, as 013 sets its own: the schema first, temporary objects last; run only
-- by the roles varelo_conceder_estacao names.
DO $$
DECLARE
    f record;
BEGIN
    FOR f IN SELECT p.oid::regprocedure AS assinatura, p.prosecdef AS definidor FROM pg_proc p
              WHERE p.pronamespace = current_schema()::regnamespace
                AND p.proname IN ('varelo_acesso_revogado', 'varelo_embrulho_conta',
                                  'varelo_rotacionar_chave_conta')
    LOOP
        EXECUTE format('ALTER FUNCTION %s SET search_path = %I, pg_temp', f.assinatura,
                       current_schema());
        IF f.definidor THEN
            EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f.assinatura);
        END IF;
    END LOOP;
END $$;
