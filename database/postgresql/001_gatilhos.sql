-- Triggers: the pending rows of tb_log_integracao that the transmission reads, the reserved
-- software house of every new account, the account constraints' message and the moment of an
-- event-log row. database/README.md tells which table feeds which event.

-- One row per change of a table event (R-1000, R-1070). A change of a child row (software-house
-- link, suspension) is an alteration of its parent, and adds nothing while the parent already
-- has a row waiting to be sent: that row reads the register data when it goes out.
CREATE FUNCTION prc_log_tabela(p_conta integer, p_contrib integer, p_tipo integer, p_registro integer,
                               p_alteracao varchar, p_so_sem_pendente boolean, p_ambiente integer)
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF p_so_sem_pendente THEN
        PERFORM pg_advisory_xact_lock(p_conta, hashtext(p_contrib || '/' || p_tipo || '/' || p_registro));
        IF EXISTS (SELECT 1 FROM tb_log_integracao l
                    WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
                      AND l.tipo_id_registro = p_tipo AND l.id_registro = p_registro
                      AND l.flg_status = 'PENDENTE') THEN
            RETURN;
        END IF;
    END IF;
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario)
    VALUES (p_conta, p_contrib, nextval('seq_log_integracao'), p_registro, p_tipo, p_alteracao,
            LOCALTIMESTAMP(0), NULL,
            coalesce(p_ambiente, (SELECT c.ambiente_reinf FROM tb_contribuinte c
                                   WHERE c.id_contacloud = p_conta AND c.id_contribuinte = p_contrib)),
            'PENDENTE', varelo_id_usuario());
END
$$;

-- One pending row per periodic event type and period (the month; for R-3010 the day). A change
-- while the period's row is still pending adds nothing. Otherwise the new row rectifies the
-- period's last processed receipt in the same environment, when there is one. R-2030/R-2040
-- read their month from dta_alteracao, so those rows carry the period's first day there.
CREATE FUNCTION prc_log_periodico(p_conta integer, p_contrib integer, p_tipo integer, p_data date)
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_periodo  date;
    v_ambiente integer;
    v_recibo   varchar(100);
BEGIN
    IF p_tipo IS NULL OR p_data IS NULL THEN
        RETURN;
    END IF;
    v_periodo := CASE WHEN p_tipo = 3010 THEN p_data ELSE date_trunc('month', p_data)::date END;
    -- Two sessions changing the same period must not both find it without a pending row.
    PERFORM pg_advisory_xact_lock(p_conta, hashtext(p_contrib || '/' || p_tipo || '/' || v_periodo));
    IF EXISTS (SELECT 1 FROM tb_log_integracao l
                WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
                  AND l.tipo_id_registro = p_tipo AND l.dta_apuracao_doc = v_periodo
                  AND l.flg_status = 'PENDENTE') THEN
        RETURN;
    END IF;
    SELECT c.ambiente_reinf INTO v_ambiente
      FROM tb_contribuinte c WHERE c.id_contacloud = p_conta AND c.id_contribuinte = p_contrib;
    SELECT l.num_recibo INTO v_recibo
      FROM tb_log_integracao l
     WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
       AND l.tipo_id_registro = p_tipo AND l.dta_apuracao_doc = v_periodo
       AND l.flg_status = 'PROCESSADO' AND coalesce(trim(l.num_recibo), '') <> ''
       AND l.ambiente_reinf IS NOT DISTINCT FROM v_ambiente
     ORDER BY l.id_log DESC
     LIMIT 1;
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario, num_recibo_anterior)
    VALUES (p_conta, p_contrib, nextval('seq_log_integracao'), 0, p_tipo,
            CASE WHEN v_recibo IS NULL THEN 'I' ELSE 'A' END,
            CASE WHEN p_tipo IN (2030, 2040) THEN v_periodo::timestamp ELSE LOCALTIMESTAMP(0) END,
            v_periodo, v_ambiente, 'PENDENTE', varelo_id_usuario(), v_recibo);
END
$$;

-- Accounts --------------------------------------------------------------------------------

-- The unique indexes stay the guard; this check only words the common case the way the account
-- window looks for it: "...(AK_CONTACLOUD_1) violated".
CREATE FUNCTION trg_contacloud_unicos() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF NEW.email_contacloud IS NOT NULL AND EXISTS (
           SELECT 1 FROM tb_contacloud c WHERE c.email_contacloud = NEW.email_contacloud
              AND (TG_OP = 'INSERT' OR c.id_contacloud <> OLD.id_contacloud)) THEN
        RAISE EXCEPTION 'unique constraint (AK_CONTACLOUD_1) violated'
            USING ERRCODE = 'unique_violation', CONSTRAINT = 'AK_CONTACLOUD_1';
    END IF;
    IF NEW.cpf_contacloud IS NOT NULL AND EXISTS (
           SELECT 1 FROM tb_contacloud c WHERE c.cpf_contacloud = NEW.cpf_contacloud
              AND (TG_OP = 'INSERT' OR c.id_contacloud <> OLD.id_contacloud)) THEN
        RAISE EXCEPTION 'unique constraint (AK_CONTACLOUD_2) violated'
            USING ERRCODE = 'unique_violation', CONSTRAINT = 'AK_CONTACLOUD_2';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER trg_contacloud_unicos BEFORE INSERT OR UPDATE ON tb_contacloud
    FOR EACH ROW EXECUTE FUNCTION trg_contacloud_unicos();

CREATE FUNCTION trg_contacloud_soft_house() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, razao_social, nome_contato, telefone, email)
    SELECT NEW.id_contacloud, 1, r.cnpj, r.razao_social, r.nome_contato, r.telefone, r.email
      FROM tb_soft_house_reservada r;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_contacloud_soft_house AFTER INSERT ON tb_contacloud
    FOR EACH ROW EXECUTE FUNCTION trg_contacloud_soft_house();

-- R-1000 ----------------------------------------------------------------------------------

-- Only the columns R-1000 carries count as an alteration: choosing a certificate or renaming
-- the contributor sends nothing.
CREATE FUNCTION trg_contribuinte_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte, 'I', false, NEW.ambiente_reinf);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(OLD.id_contacloud, OLD.id_contribuinte, 1000, OLD.id_contribuinte, 'E', false, OLD.ambiente_reinf);
    ELSIF (OLD.tipo_inscricao, OLD.num_inscricao, OLD.classif_trib, OLD.ind_obrg_escrit, OLD.ind_deso_folha,
           OLD.ind_acordo_isen_multa, OLD.ind_pessoa_juridica, OLD.nome_contato, OLD.cpf_contato,
           OLD.fone_fixo_contato, OLD.fone_cel_contato, OLD.email_contato, OLD.flg_ent_fed_resp,
           OLD.cnpj_ent_fed_resp, OLD.dta_inicio_obrigacao, OLD.dta_final_obrigacao)
          IS DISTINCT FROM
          (NEW.tipo_inscricao, NEW.num_inscricao, NEW.classif_trib, NEW.ind_obrg_escrit, NEW.ind_deso_folha,
           NEW.ind_acordo_isen_multa, NEW.ind_pessoa_juridica, NEW.nome_contato, NEW.cpf_contato,
           NEW.fone_fixo_contato, NEW.fone_cel_contato, NEW.email_contato, NEW.flg_ent_fed_resp,
           NEW.cnpj_ent_fed_resp, NEW.dta_inicio_obrigacao, NEW.dta_final_obrigacao) THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte, 'A', false, NEW.ambiente_reinf);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_contribuinte_log AFTER INSERT OR UPDATE OR DELETE ON tb_contribuinte
    FOR EACH ROW EXECUTE FUNCTION trg_contribuinte_log();

-- A link whose contributor is gone (deleted with it) changes nothing left to send.
CREATE FUNCTION trg_contrib_softhouse_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_tabela(c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', true, c.ambiente_reinf)
           FROM tb_contribuinte c WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_tabela(c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', true, c.ambiente_reinf)
           FROM tb_contribuinte c WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_contrib_softhouse_log AFTER INSERT OR UPDATE OR DELETE ON tb_contrib_softhouse
    FOR EACH ROW EXECUTE FUNCTION trg_contrib_softhouse_log();

-- R-1000 carries the linked software houses' data.
CREATE FUNCTION trg_soft_house_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF (OLD.cnpj, OLD.razao_social, OLD.nome_contato, OLD.telefone, OLD.email)
       IS DISTINCT FROM (NEW.cnpj, NEW.razao_social, NEW.nome_contato, NEW.telefone, NEW.email) THEN
        PERFORM prc_log_tabela(c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', true, c.ambiente_reinf)
           FROM tb_contrib_softhouse l
           JOIN tb_contribuinte c ON c.id_contacloud = l.id_contacloud AND c.id_contribuinte = l.id_contribuinte
          WHERE l.id_contacloud = NEW.id_contacloud AND l.id_soft_house = NEW.id_soft_house;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_soft_house_log AFTER UPDATE ON tb_soft_house
    FOR EACH ROW EXECUTE FUNCTION trg_soft_house_log();

-- R-1070 ----------------------------------------------------------------------------------

CREATE FUNCTION trg_proc_adm_jud_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud, 'I', false, NULL);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(OLD.id_contacloud, OLD.id_contribuinte, 1070, OLD.id_proc_adm_jud, 'E', false, NULL);
    ELSIF (OLD.tipo_processo, OLD.num_processo, OLD.per_inicial, OLD.per_final, OLD.ind_aut_acao_jud,
           OLD.uf_secao_judiciaria, OLD.cod_municipio, OLD.id_vara)
          IS DISTINCT FROM
          (NEW.tipo_processo, NEW.num_processo, NEW.per_inicial, NEW.per_final, NEW.ind_aut_acao_jud,
           NEW.uf_secao_judiciaria, NEW.cod_municipio, NEW.id_vara) THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud, 'A', false, NULL);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_proc_adm_jud_log AFTER INSERT OR UPDATE OR DELETE ON tb_proc_adm_jud
    FOR EACH ROW EXECUTE FUNCTION trg_proc_adm_jud_log();

CREATE FUNCTION trg_info_susp_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_tabela(p.id_contacloud, p.id_contribuinte, 1070, p.id_proc_adm_jud, 'A', true, NULL)
           FROM tb_proc_adm_jud p
          WHERE p.id_contacloud = OLD.id_contacloud AND p.id_contribuinte = OLD.id_contribuinte
            AND p.id_proc_adm_jud = OLD.id_proc_adm_jud;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_tabela(p.id_contacloud, p.id_contribuinte, 1070, p.id_proc_adm_jud, 'A', true, NULL)
           FROM tb_proc_adm_jud p
          WHERE p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
            AND p.id_proc_adm_jud = NEW.id_proc_adm_jud;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_info_susp_log AFTER INSERT OR UPDATE OR DELETE ON tb_info_susp
    FOR EACH ROW EXECUTE FUNCTION trg_info_susp_log();

-- R-2010 / R-2020: fiscal documents by month of issue ------------------------------------

-- An update marks the old period too: the document may have left it.
CREATE FUNCTION trg_docto_fiscal_cab_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte,
                                  CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  OLD.dta_emissao);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte,
                                  CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  NEW.dta_emissao);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_docto_fiscal_cab_log AFTER INSERT OR UPDATE OR DELETE ON tb_docto_fiscal_cab
    FOR EACH ROW EXECUTE FUNCTION trg_docto_fiscal_cab_log();

-- Items and their process links count in their document's period.
CREATE FUNCTION trg_docto_fiscal_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_conta integer; v_contrib integer; v_cab integer;
BEGIN
    IF TG_OP = 'DELETE' THEN
        v_conta := OLD.id_contacloud; v_contrib := OLD.id_contribuinte; v_cab := OLD.id_docto_fiscal_cab;
    ELSE
        v_conta := NEW.id_contacloud; v_contrib := NEW.id_contribuinte; v_cab := NEW.id_docto_fiscal_cab;
    END IF;
    PERFORM prc_log_periodico(c.id_contacloud, c.id_contribuinte,
                              CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                              c.dta_emissao)
       FROM tb_docto_fiscal_cab c
      WHERE c.id_contacloud = v_conta AND c.id_contribuinte = v_contrib AND c.id_docto_fiscal_cab = v_cab;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_docto_fiscal_det_log AFTER INSERT OR UPDATE OR DELETE ON tb_docto_fiscal_det
    FOR EACH ROW EXECUTE FUNCTION trg_docto_fiscal_filho_log();
CREATE TRIGGER trg_docto_fiscal_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_docto_fiscal_proc
    FOR EACH ROW EXECUTE FUNCTION trg_docto_fiscal_filho_log();

-- R-2030 / R-2040: resources by month of the entry ---------------------------------------

-- The header has no date: its changes count in the months of its entries. Deleting it is
-- seen before the entries go (they may go by cascade, after the header is gone).
CREATE FUNCTION trg_recurso_cab_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(d.id_contacloud, d.id_contribuinte,
                                  CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, d.dta_lancamento)
           FROM tb_recurso_det d
          WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
            AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(d.id_contacloud, d.id_contribuinte,
                                  CASE NEW.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, d.dta_lancamento)
           FROM tb_recurso_det d
          WHERE d.id_contacloud = NEW.id_contacloud AND d.id_contribuinte = NEW.id_contribuinte
            AND d.id_participante = NEW.id_participante AND d.id_recurso = NEW.id_recurso;
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NULL END;
END
$$;
CREATE TRIGGER trg_recurso_cab_log AFTER UPDATE ON tb_recurso_cab
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_cab_log();
CREATE TRIGGER trg_recurso_cab_log_exclusao BEFORE DELETE ON tb_recurso_cab
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_cab_log();

CREATE FUNCTION trg_recurso_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(c.id_contacloud, c.id_contribuinte,
                                  CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento)
           FROM tb_recurso_cab c
          WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
            AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(c.id_contacloud, c.id_contribuinte,
                                  CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento)
           FROM tb_recurso_cab c
          WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
            AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_recurso_det_log AFTER INSERT OR UPDATE OR DELETE ON tb_recurso_det
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_filho_log();
CREATE TRIGGER trg_recurso_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_recurso_proc
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_filho_log();

-- R-2050: rural sales by month of the sale ------------------------------------------------

CREATE FUNCTION trg_comer_prod_rural_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_comer_prod_rural_log AFTER INSERT OR UPDATE OR DELETE ON tb_comer_prod_rural
    FOR EACH ROW EXECUTE FUNCTION trg_comer_prod_rural_log();

CREATE FUNCTION trg_comer_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_conta integer; v_contrib integer; v_estab integer; v_venda integer;
BEGIN
    IF TG_OP = 'DELETE' THEN
        v_conta := OLD.id_contacloud; v_contrib := OLD.id_contribuinte;
        v_estab := OLD.id_estabelecimento; v_venda := OLD.id_comer_prod_rural;
    ELSE
        v_conta := NEW.id_contacloud; v_contrib := NEW.id_contribuinte;
        v_estab := NEW.id_estabelecimento; v_venda := NEW.id_comer_prod_rural;
    END IF;
    PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data)
       FROM tb_comer_prod_rural r
      WHERE r.id_contacloud = v_conta AND r.id_contribuinte = v_contrib
        AND r.id_estabelecimento = v_estab AND r.id_comer_prod_rural = v_venda;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_info_comercializacao_log AFTER INSERT OR UPDATE OR DELETE ON tb_info_comercializacao
    FOR EACH ROW EXECUTE FUNCTION trg_comer_filho_log();
CREATE TRIGGER trg_info_comer_processo_log AFTER INSERT OR UPDATE OR DELETE ON tb_info_comer_processo
    FOR EACH ROW EXECUTE FUNCTION trg_comer_filho_log();

-- R-2060: gross revenue by month of the entry --------------------------------------------

CREATE FUNCTION trg_receita_bruta_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_receita_bruta_log AFTER INSERT OR UPDATE OR DELETE ON tb_receita_bruta
    FOR EACH ROW EXECUTE FUNCTION trg_receita_bruta_log();

CREATE FUNCTION trg_receita_bruta_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_conta integer; v_contrib integer; v_receita integer;
BEGIN
    IF TG_OP = 'DELETE' THEN
        v_conta := OLD.id_contacloud; v_contrib := OLD.id_contribuinte; v_receita := OLD.id_receita_bruta;
    ELSE
        v_conta := NEW.id_contacloud; v_contrib := NEW.id_contribuinte; v_receita := NEW.id_receita_bruta;
    END IF;
    PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento)
       FROM tb_receita_bruta r
      WHERE r.id_contacloud = v_conta AND r.id_contribuinte = v_contrib AND r.id_receita_bruta = v_receita;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_receita_bruta_ajustes_log AFTER INSERT OR UPDATE OR DELETE ON tb_receita_bruta_ajustes
    FOR EACH ROW EXECUTE FUNCTION trg_receita_bruta_filho_log();
CREATE TRIGGER trg_receita_bruta_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_receita_bruta_proc
    FOR EACH ROW EXECUTE FUNCTION trg_receita_bruta_filho_log();

-- R-3010: sports shows by day -------------------------------------------------------------

CREATE FUNCTION trg_espetaculo_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_espetaculo_desportivo_log AFTER INSERT OR UPDATE OR DELETE ON tb_espetaculo_desportivo
    FOR EACH ROW EXECUTE FUNCTION trg_espetaculo_log();

CREATE FUNCTION trg_espetaculo_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_conta integer; v_contrib integer; v_estab integer; v_espetaculo integer;
BEGIN
    IF TG_OP = 'DELETE' THEN
        v_conta := OLD.id_contacloud; v_contrib := OLD.id_contribuinte;
        v_estab := OLD.id_estabelecimento; v_espetaculo := OLD.id_espetaculo_desportivo;
    ELSE
        v_conta := NEW.id_contacloud; v_contrib := NEW.id_contribuinte;
        v_estab := NEW.id_estabelecimento; v_espetaculo := NEW.id_espetaculo_desportivo;
    END IF;
    PERFORM prc_log_periodico(e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo)
       FROM tb_espetaculo_desportivo e
      WHERE e.id_contacloud = v_conta AND e.id_contribuinte = v_contrib
        AND e.id_estabelecimento = v_estab AND e.id_espetaculo_desportivo = v_espetaculo;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_ingresso_desportivo_log AFTER INSERT OR UPDATE OR DELETE ON tb_ingresso_desportivo
    FOR EACH ROW EXECUTE FUNCTION trg_espetaculo_filho_log();
CREATE TRIGGER trg_outras_rectas_desp_log AFTER INSERT OR UPDATE OR DELETE ON tb_outras_rectas_desp
    FOR EACH ROW EXECUTE FUNCTION trg_espetaculo_filho_log();
CREATE TRIGGER trg_espetaculo_desportivo_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_espetaculo_desportivo_proc
    FOR EACH ROW EXECUTE FUNCTION trg_espetaculo_filho_log();

-- Integration log -------------------------------------------------------------------------

-- Rows of a period created while an earlier row of it was on its way were given the receipt
-- known then; once that earlier row is processed they must rectify its receipt instead.
CREATE FUNCTION trg_log_integracao_processado() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    UPDATE tb_log_integracao p
       SET num_recibo_anterior = NEW.num_recibo, tipo_alteracao = 'A'
     WHERE p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
       AND p.tipo_id_registro = NEW.tipo_id_registro AND p.dta_apuracao_doc = NEW.dta_apuracao_doc
       AND p.ambiente_reinf IS NOT DISTINCT FROM NEW.ambiente_reinf
       AND p.id_log > NEW.id_log AND p.flg_status = 'PENDENTE'
       AND (coalesce(trim(p.num_recibo_anterior), '') = ''
            OR p.num_recibo_anterior IS NOT DISTINCT FROM NEW.num_recibo_anterior);
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_log_integracao_processado AFTER UPDATE OF flg_status ON tb_log_integracao
    FOR EACH ROW
    WHEN (NEW.flg_status = 'PROCESSADO' AND OLD.flg_status IS DISTINCT FROM 'PROCESSADO'
          AND NEW.tipo_id_registro IN (2010, 2020, 2030, 2040, 2050, 2060, 3010)
          AND coalesce(trim(NEW.num_recibo), '') <> '')
    EXECUTE FUNCTION trg_log_integracao_processado();

-- The database, not the client, says when an event-log row was written.
CREATE FUNCTION trg_log_eventos_dta_operacao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.dta_operacao := LOCALTIMESTAMP;
    RETURN NEW;
END
$$;
CREATE TRIGGER trg_log_eventos_dta_operacao BEFORE INSERT ON tb_log_integracao_eventos
    FOR EACH ROW EXECUTE FUNCTION trg_log_eventos_dta_operacao();
