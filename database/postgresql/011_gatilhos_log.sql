-- Integration-log triggers, written by gerar-gatilhos from the description in
-- database/gatilhos/U_DescricaoLog.h: do not edit; change the description and run
--     cmake --build build --target gatilhos
-- Which table feeds which event, and why: database/README.md.
-- Every earlier log trigger is dropped first, so the script also replaces the hand-written
-- ones of versions 1 to 7.

SET LOCAL client_min_messages = warning;
DROP FUNCTION IF EXISTS prc_log_tabela(integer, integer, integer, integer, varchar, boolean, integer) CASCADE;
DROP FUNCTION IF EXISTS prc_log_periodico(integer, integer, integer, date, integer, integer, varchar) CASCADE;
DROP FUNCTION IF EXISTS trg_docto_fiscal_filho_log() CASCADE;
DROP FUNCTION IF EXISTS trg_recurso_filho_log() CASCADE;
DROP FUNCTION IF EXISTS trg_comer_filho_log() CASCADE;
DROP FUNCTION IF EXISTS trg_receita_bruta_filho_log() CASCADE;
DROP FUNCTION IF EXISTS trg_espetaculo_log() CASCADE;
DROP FUNCTION IF EXISTS trg_espetaculo_filho_log() CASCADE;
DROP FUNCTION IF EXISTS trg_contribuinte_log() CASCADE;
DROP FUNCTION IF EXISTS trg_contrib_softhouse_log() CASCADE;
DROP FUNCTION IF EXISTS trg_soft_house_log() CASCADE;
DROP FUNCTION IF EXISTS trg_proc_adm_jud_log() CASCADE;
DROP FUNCTION IF EXISTS trg_info_susp_log() CASCADE;
DROP FUNCTION IF EXISTS trg_docto_fiscal_cab_log() CASCADE;
DROP FUNCTION IF EXISTS trg_participante_log() CASCADE;
DROP FUNCTION IF EXISTS trg_docto_fiscal_det_log() CASCADE;
DROP FUNCTION IF EXISTS trg_docto_fiscal_proc_log() CASCADE;
DROP FUNCTION IF EXISTS trg_recurso_det_log() CASCADE;
DROP FUNCTION IF EXISTS trg_recurso_cab_log() CASCADE;
DROP FUNCTION IF EXISTS trg_recurso_proc_log() CASCADE;
DROP FUNCTION IF EXISTS trg_comer_prod_rural_log() CASCADE;
DROP FUNCTION IF EXISTS trg_info_comercializacao_log() CASCADE;
DROP FUNCTION IF EXISTS trg_info_comer_processo_log() CASCADE;
DROP FUNCTION IF EXISTS trg_receita_bruta_log() CASCADE;
DROP FUNCTION IF EXISTS trg_receita_bruta_ajustes_log() CASCADE;
DROP FUNCTION IF EXISTS trg_receita_bruta_proc_log() CASCADE;
DROP FUNCTION IF EXISTS trg_espetaculo_desportivo_log() CASCADE;
DROP FUNCTION IF EXISTS trg_ingresso_desportivo_log() CASCADE;
DROP FUNCTION IF EXISTS trg_outras_rectas_desp_log() CASCADE;
DROP FUNCTION IF EXISTS trg_espetaculo_desportivo_proc_log() CASCADE;
DROP FUNCTION IF EXISTS trg_log_integracao_processado() CASCADE;

-- One row per change of a table event. A change of a dependent row is an alteration of its
-- parent, and adds nothing while the parent already has a row waiting to be sent: that row
-- reads the register data when it goes out.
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

-- One pending row per event type, period and key. A change while that row is still pending
-- adds nothing; otherwise the new row rectifies the last processed receipt of the same key and
-- environment, when there is one. A change without a key (no establishment, or no counterpart
-- where the key has one) has no event to feed.
CREATE FUNCTION prc_log_periodico(p_conta integer, p_contrib integer, p_tipo integer, p_data date,
                                  p_estab integer, p_tp_contra integer, p_nr_contra varchar)
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_periodo  date;
    v_ambiente integer;
    v_recibo   varchar(100);
BEGIN
    IF p_tipo IS NULL OR p_data IS NULL OR p_estab IS NULL
       OR (p_tipo IN (2010, 2020) AND p_nr_contra IS NULL) THEN
        RETURN;
    END IF;
    IF p_tipo NOT IN (2010, 2020) THEN
        p_tp_contra := NULL;
        p_nr_contra := NULL;
    END IF;
    v_periodo := CASE WHEN p_tipo IN (3010) THEN p_data ELSE date_trunc('month', p_data)::date END;
    -- Two sessions changing the same key must not both find it without a pending row.
    PERFORM pg_advisory_xact_lock(p_conta, hashtext(p_contrib || '/' || p_tipo || '/' || v_periodo
                                                    || '/' || p_estab || '/' || coalesce(p_nr_contra, '')));
    IF EXISTS (SELECT 1 FROM tb_log_integracao l
                WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
                  AND l.tipo_id_registro = p_tipo AND l.dta_apuracao_doc = v_periodo
                  AND l.id_estabelecimento = p_estab
                  AND l.tp_insc_contraparte IS NOT DISTINCT FROM p_tp_contra
                  AND l.nr_insc_contraparte IS NOT DISTINCT FROM p_nr_contra
                  AND l.flg_status = 'PENDENTE') THEN
        RETURN;
    END IF;
    SELECT c.ambiente_reinf INTO v_ambiente
      FROM tb_contribuinte c WHERE c.id_contacloud = p_conta AND c.id_contribuinte = p_contrib;
    SELECT l.num_recibo INTO v_recibo
      FROM tb_log_integracao l
     WHERE l.id_contacloud = p_conta AND l.id_contribuinte = p_contrib
       AND l.tipo_id_registro = p_tipo AND l.dta_apuracao_doc = v_periodo
       AND l.id_estabelecimento = p_estab
       AND l.tp_insc_contraparte IS NOT DISTINCT FROM p_tp_contra
       AND l.nr_insc_contraparte IS NOT DISTINCT FROM p_nr_contra
       AND l.flg_status = 'PROCESSADO' AND coalesce(trim(l.num_recibo), '') <> ''
       AND l.ambiente_reinf IS NOT DISTINCT FROM v_ambiente
     ORDER BY l.id_log DESC
     LIMIT 1;
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario, num_recibo_anterior, id_estabelecimento,
                                   tp_insc_contraparte, nr_insc_contraparte)
    VALUES (p_conta, p_contrib, nextval('seq_log_integracao'), 0, p_tipo,
            CASE WHEN v_recibo IS NULL THEN 'I' ELSE 'A' END,
            CASE WHEN p_tipo IN (2030, 2040) THEN v_periodo::timestamp ELSE LOCALTIMESTAMP(0) END,
            v_periodo, v_ambiente, 'PENDENTE', varelo_id_usuario(), v_recibo, p_estab,
            p_tp_contra, p_nr_contra);
END
$$;

-- R-1000: the register row, one log row per change.
CREATE FUNCTION trg_contribuinte_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte,
                               'I', false, NEW.ambiente_reinf);
    ELSIF TG_OP = 'UPDATE' THEN
        IF OLD.tipo_inscricao IS DISTINCT FROM NEW.tipo_inscricao
           OR OLD.num_inscricao IS DISTINCT FROM NEW.num_inscricao
           OR OLD.classif_trib IS DISTINCT FROM NEW.classif_trib
           OR OLD.ind_obrg_escrit IS DISTINCT FROM NEW.ind_obrg_escrit
           OR OLD.ind_deso_folha IS DISTINCT FROM NEW.ind_deso_folha
           OR OLD.ind_acordo_isen_multa IS DISTINCT FROM NEW.ind_acordo_isen_multa
           OR OLD.ind_pessoa_juridica IS DISTINCT FROM NEW.ind_pessoa_juridica
           OR OLD.nome_contato IS DISTINCT FROM NEW.nome_contato
           OR OLD.cpf_contato IS DISTINCT FROM NEW.cpf_contato
           OR OLD.fone_fixo_contato IS DISTINCT FROM NEW.fone_fixo_contato
           OR OLD.fone_cel_contato IS DISTINCT FROM NEW.fone_cel_contato
           OR OLD.email_contato IS DISTINCT FROM NEW.email_contato
           OR OLD.flg_ent_fed_resp IS DISTINCT FROM NEW.flg_ent_fed_resp
           OR OLD.cnpj_ent_fed_resp IS DISTINCT FROM NEW.cnpj_ent_fed_resp
           OR OLD.dta_inicio_obrigacao IS DISTINCT FROM NEW.dta_inicio_obrigacao
           OR OLD.dta_final_obrigacao IS DISTINCT FROM NEW.dta_final_obrigacao THEN
            PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1000,
                                   NEW.id_contribuinte, 'A', false, NEW.ambiente_reinf);
        END IF;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(OLD.id_contacloud, OLD.id_contribuinte, 1000, OLD.id_contribuinte,
                               'E', false, OLD.ambiente_reinf);
        UPDATE tb_log_integracao
           SET exc_tipo_inscricao = OLD.tipo_inscricao, exc_num_inscricao = OLD.num_inscricao,
               exc_ini_valid = OLD.dta_inicio_obrigacao, exc_fim_valid = OLD.dta_final_obrigacao
         WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
           AND id_log = currval('seq_log_integracao')
           AND tipo_id_registro = 1000 AND tipo_alteracao = 'E';
        UPDATE tb_log_integracao
           SET flg_status = 'DESCARTADO', flg_status_log = 'DESCARTADO'
         WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
           AND tipo_id_registro = 1000 AND id_registro = OLD.id_contribuinte
           AND flg_status = 'PENDENTE' AND id_lote_envio IS NULL
           AND coalesce(flg_status_log, '') <> 'ENVIANDO'
           AND (tipo_alteracao <> 'E'
                OR NOT EXISTS (SELECT 1 FROM tb_log_integracao s
                                WHERE s.id_contacloud = OLD.id_contacloud
                                  AND s.id_contribuinte = OLD.id_contribuinte
                                  AND s.tipo_id_registro = 1000
                                  AND s.id_registro = OLD.id_contribuinte
                                  AND (s.flg_status IN ('PROCESSADO', 'ENVIADO', 'EMPROCESSAMENTO')
                                       OR (s.flg_status = 'PENDENTE' AND s.id_lote_envio IS NOT NULL)
                                       OR coalesce(s.flg_status_log, '') = 'ENVIANDO')));
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_contribuinte_log AFTER INSERT OR UPDATE OR DELETE ON tb_contribuinte
    FOR EACH ROW EXECUTE FUNCTION trg_contribuinte_log();

-- R-1000: a change here is a change of the tb_contribuinte row it belongs to.
CREATE FUNCTION trg_contrib_softhouse_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A',
                               true, r.ambiente_reinf)
           FROM tb_contribuinte r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A',
                               true, r.ambiente_reinf)
           FROM tb_contribuinte r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte;
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A',
                               true, r.ambiente_reinf)
           FROM tb_contribuinte r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A',
                               true, r.ambiente_reinf)
           FROM tb_contribuinte r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_contrib_softhouse_log AFTER INSERT OR UPDATE OR DELETE ON tb_contrib_softhouse
    FOR EACH ROW EXECUTE FUNCTION trg_contrib_softhouse_log();

-- R-1000: a change here is a change of the tb_contribuinte rows linked to it through
-- tb_contrib_softhouse.
CREATE FUNCTION trg_soft_house_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF OLD.cnpj IS DISTINCT FROM NEW.cnpj OR OLD.razao_social IS DISTINCT FROM NEW.razao_social
           OR OLD.nome_contato IS DISTINCT FROM NEW.nome_contato
           OR OLD.telefone IS DISTINCT FROM NEW.telefone OR OLD.email IS DISTINCT FROM NEW.email THEN
            PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A',
                                   true, r.ambiente_reinf)
               FROM tb_contrib_softhouse v
               JOIN tb_contribuinte r ON r.id_contacloud = v.id_contacloud
                  AND r.id_contribuinte = v.id_contribuinte
              WHERE v.id_contacloud = OLD.id_contacloud AND v.id_soft_house = OLD.id_soft_house;
            PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A',
                                   true, r.ambiente_reinf)
               FROM tb_contrib_softhouse v
               JOIN tb_contribuinte r ON r.id_contacloud = v.id_contacloud
                  AND r.id_contribuinte = v.id_contribuinte
              WHERE v.id_contacloud = NEW.id_contacloud AND v.id_soft_house = NEW.id_soft_house;
        END IF;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_soft_house_log AFTER UPDATE ON tb_soft_house
    FOR EACH ROW EXECUTE FUNCTION trg_soft_house_log();

-- R-1070: the register row, one log row per change.
CREATE FUNCTION trg_proc_adm_jud_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud,
                               'I', false, NULL);
    ELSIF TG_OP = 'UPDATE' THEN
        IF OLD.tipo_processo IS DISTINCT FROM NEW.tipo_processo
           OR OLD.num_processo IS DISTINCT FROM NEW.num_processo
           OR OLD.per_inicial IS DISTINCT FROM NEW.per_inicial
           OR OLD.per_final IS DISTINCT FROM NEW.per_final
           OR OLD.ind_aut_acao_jud IS DISTINCT FROM NEW.ind_aut_acao_jud
           OR OLD.uf_secao_judiciaria IS DISTINCT FROM NEW.uf_secao_judiciaria
           OR OLD.cod_municipio IS DISTINCT FROM NEW.cod_municipio
           OR OLD.id_vara IS DISTINCT FROM NEW.id_vara THEN
            PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1070,
                                   NEW.id_proc_adm_jud, 'A', false, NULL);
        END IF;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(OLD.id_contacloud, OLD.id_contribuinte, 1070, OLD.id_proc_adm_jud,
                               'E', false, NULL);
        UPDATE tb_log_integracao
           SET exc_tipo_processo = OLD.tipo_processo, exc_num_processo = OLD.num_processo,
               exc_ini_valid = OLD.per_inicial, exc_fim_valid = OLD.per_final
         WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
           AND id_log = currval('seq_log_integracao')
           AND tipo_id_registro = 1070 AND tipo_alteracao = 'E';
        UPDATE tb_log_integracao
           SET flg_status = 'DESCARTADO', flg_status_log = 'DESCARTADO'
         WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
           AND tipo_id_registro = 1070 AND id_registro = OLD.id_proc_adm_jud
           AND flg_status = 'PENDENTE' AND id_lote_envio IS NULL
           AND coalesce(flg_status_log, '') <> 'ENVIANDO'
           AND (tipo_alteracao <> 'E'
                OR NOT EXISTS (SELECT 1 FROM tb_log_integracao s
                                WHERE s.id_contacloud = OLD.id_contacloud
                                  AND s.id_contribuinte = OLD.id_contribuinte
                                  AND s.tipo_id_registro = 1070
                                  AND s.id_registro = OLD.id_proc_adm_jud
                                  AND (s.flg_status IN ('PROCESSADO', 'ENVIADO', 'EMPROCESSAMENTO')
                                       OR (s.flg_status = 'PENDENTE' AND s.id_lote_envio IS NOT NULL)
                                       OR coalesce(s.flg_status_log, '') = 'ENVIANDO')));
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_proc_adm_jud_log AFTER INSERT OR UPDATE OR DELETE ON tb_proc_adm_jud
    FOR EACH ROW EXECUTE FUNCTION trg_proc_adm_jud_log();

-- R-1070: a change here is a change of the tb_proc_adm_jud row it belongs to.
CREATE FUNCTION trg_info_susp_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A',
                               true, NULL)
           FROM tb_proc_adm_jud r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_proc_adm_jud = NEW.id_proc_adm_jud;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A',
                               true, NULL)
           FROM tb_proc_adm_jud r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_proc_adm_jud = OLD.id_proc_adm_jud;
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A',
                               true, NULL)
           FROM tb_proc_adm_jud r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_proc_adm_jud = NEW.id_proc_adm_jud;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A',
                               true, NULL)
           FROM tb_proc_adm_jud r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_proc_adm_jud = OLD.id_proc_adm_jud;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_info_susp_log AFTER INSERT OR UPDATE OR DELETE ON tb_info_susp
    FOR EACH ROW EXECUTE FUNCTION trg_info_susp_log();

-- R-2010/R-2020: the register row; an update marks the key and period it left and the one it
-- joined.
CREATE FUNCTION trg_docto_fiscal_cab_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte,
                                  CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  NEW.dta_emissao, NEW.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM (SELECT 1) x
           LEFT JOIN tb_participante p ON p.id_contacloud = NEW.id_contacloud
              AND p.id_contribuinte = NEW.id_contribuinte
              AND p.id_participante = NEW.id_participante;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte,
                                  CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  OLD.dta_emissao, OLD.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM (SELECT 1) x
           LEFT JOIN tb_participante p ON p.id_contacloud = OLD.id_contacloud
              AND p.id_contribuinte = OLD.id_contribuinte
              AND p.id_participante = OLD.id_participante;
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte,
                                  CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  NEW.dta_emissao, NEW.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM (SELECT 1) x
           LEFT JOIN tb_participante p ON p.id_contacloud = NEW.id_contacloud
              AND p.id_contribuinte = NEW.id_contribuinte
              AND p.id_participante = NEW.id_participante;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte,
                                  CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  OLD.dta_emissao, OLD.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM (SELECT 1) x
           LEFT JOIN tb_participante p ON p.id_contacloud = OLD.id_contacloud
              AND p.id_contribuinte = OLD.id_contribuinte
              AND p.id_participante = OLD.id_participante;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_docto_fiscal_cab_log AFTER INSERT OR UPDATE OR DELETE ON tb_docto_fiscal_cab
    FOR EACH ROW EXECUTE FUNCTION trg_docto_fiscal_cab_log();

-- R-2010/R-2020: a new inscription of a counterpart moves its rows in tb_docto_fiscal_cab to
-- another key.
CREATE FUNCTION trg_participante_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF OLD.tipo_inscricao IS DISTINCT FROM NEW.tipo_inscricao
           OR OLD.num_inscricao IS DISTINCT FROM NEW.num_inscricao THEN
            PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                      CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                      r.dta_emissao, r.id_estabelecimento, OLD.tipo_inscricao,
                                      OLD.num_inscricao)
               FROM tb_docto_fiscal_cab r
              WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
                AND r.id_participante = OLD.id_participante;
            PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                      CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                      r.dta_emissao, r.id_estabelecimento, NEW.tipo_inscricao,
                                      NEW.num_inscricao)
               FROM tb_docto_fiscal_cab r
              WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
                AND r.id_participante = NEW.id_participante;
        END IF;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_participante_log AFTER UPDATE ON tb_participante
    FOR EACH ROW EXECUTE FUNCTION trg_participante_log();

-- R-2010/R-2020: a change here is a change of the tb_docto_fiscal_cab row it belongs to.
CREATE FUNCTION trg_docto_fiscal_det_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_docto_fiscal_det_log AFTER INSERT OR UPDATE OR DELETE ON tb_docto_fiscal_det
    FOR EACH ROW EXECUTE FUNCTION trg_docto_fiscal_det_log();

-- R-2010/R-2020: a change here is a change of the tb_docto_fiscal_cab row it belongs to.
CREATE FUNCTION trg_docto_fiscal_proc_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  r.dta_emissao, r.id_estabelecimento, p.tipo_inscricao,
                                  p.num_inscricao)
           FROM tb_docto_fiscal_cab r
           LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
              AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_docto_fiscal_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_docto_fiscal_proc
    FOR EACH ROW EXECUTE FUNCTION trg_docto_fiscal_proc_log();

-- R-2030/R-2040: the register row; an update marks the key and period it left and the one it
-- joined.
CREATE FUNCTION trg_recurso_det_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  NEW.dta_lancamento, NEW.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_cab h
          WHERE h.id_contacloud = NEW.id_contacloud AND h.id_contribuinte = NEW.id_contribuinte
            AND h.id_participante = NEW.id_participante AND h.id_recurso = NEW.id_recurso;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  OLD.dta_lancamento, OLD.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_cab h
          WHERE h.id_contacloud = OLD.id_contacloud AND h.id_contribuinte = OLD.id_contribuinte
            AND h.id_participante = OLD.id_participante AND h.id_recurso = OLD.id_recurso;
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  NEW.dta_lancamento, NEW.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_cab h
          WHERE h.id_contacloud = NEW.id_contacloud AND h.id_contribuinte = NEW.id_contribuinte
            AND h.id_participante = NEW.id_participante AND h.id_recurso = NEW.id_recurso;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  OLD.dta_lancamento, OLD.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_cab h
          WHERE h.id_contacloud = OLD.id_contacloud AND h.id_contribuinte = OLD.id_contribuinte
            AND h.id_participante = OLD.id_participante AND h.id_recurso = OLD.id_recurso;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_recurso_det_log AFTER INSERT OR UPDATE OR DELETE ON tb_recurso_det
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_det_log();

-- R-2030/R-2040: the header names the event of its rows in tb_recurso_det.
CREATE FUNCTION trg_recurso_cab_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  r.dta_lancamento, r.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE NEW.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  r.dta_lancamento, r.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_participante = NEW.id_participante AND r.id_recurso = NEW.id_recurso;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  r.dta_lancamento, r.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso;
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NULL END;
END
$$;
CREATE TRIGGER trg_recurso_cab_log AFTER UPDATE ON tb_recurso_cab
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_cab_log();
CREATE TRIGGER trg_recurso_cab_log_exclusao BEFORE DELETE ON tb_recurso_cab
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_cab_log();

-- R-2030/R-2040: a change here is a change of the tb_recurso_det row it belongs to.
CREATE FUNCTION trg_recurso_proc_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  r.dta_lancamento, r.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det r
           JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
              AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
              AND h.id_recurso = r.id_recurso
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_participante = NEW.id_participante AND r.id_recurso = NEW.id_recurso
            AND r.dta_lancamento = NEW.dta_lancamento;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  r.dta_lancamento, r.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det r
           JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
              AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
              AND h.id_recurso = r.id_recurso
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso
            AND r.dta_lancamento = OLD.dta_lancamento;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  r.dta_lancamento, r.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det r
           JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
              AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
              AND h.id_recurso = r.id_recurso
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_participante = NEW.id_participante AND r.id_recurso = NEW.id_recurso
            AND r.dta_lancamento = NEW.dta_lancamento;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte,
                                  CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
                                  r.dta_lancamento, r.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det r
           JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
              AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
              AND h.id_recurso = r.id_recurso
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso
            AND r.dta_lancamento = OLD.dta_lancamento;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_recurso_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_recurso_proc
    FOR EACH ROW EXECUTE FUNCTION trg_recurso_proc_log();

-- R-2050: the register row; an update marks the key and period it left and the one it joined.
CREATE FUNCTION trg_comer_prod_rural_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data,
                                  NEW.id_estabelecimento, NULL, NULL);
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data,
                                  OLD.id_estabelecimento, NULL, NULL);
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data,
                                  NEW.id_estabelecimento, NULL, NULL);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data,
                                  OLD.id_estabelecimento, NULL, NULL);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_comer_prod_rural_log AFTER INSERT OR UPDATE OR DELETE ON tb_comer_prod_rural
    FOR EACH ROW EXECUTE FUNCTION trg_comer_prod_rural_log();

-- R-2050: a change here is a change of the tb_comer_prod_rural row it belongs to.
CREATE FUNCTION trg_info_comercializacao_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_info_comercializacao_log AFTER INSERT OR UPDATE OR DELETE ON tb_info_comercializacao
    FOR EACH ROW EXECUTE FUNCTION trg_info_comercializacao_log();

-- R-2050: a change here is a change of the tb_comer_prod_rural row it belongs to.
CREATE FUNCTION trg_info_comer_processo_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_comer_prod_rural r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_info_comer_processo_log AFTER INSERT OR UPDATE OR DELETE ON tb_info_comer_processo
    FOR EACH ROW EXECUTE FUNCTION trg_info_comer_processo_log();

-- R-2060: the register row; an update marks the key and period it left and the one it joined.
CREATE FUNCTION trg_receita_bruta_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento,
                                  NEW.id_estabelecimento, NULL, NULL);
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento,
                                  OLD.id_estabelecimento, NULL, NULL);
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento,
                                  NEW.id_estabelecimento, NULL, NULL);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento,
                                  OLD.id_estabelecimento, NULL, NULL);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_receita_bruta_log AFTER INSERT OR UPDATE OR DELETE ON tb_receita_bruta
    FOR EACH ROW EXECUTE FUNCTION trg_receita_bruta_log();

-- R-2060: a change here is a change of the tb_receita_bruta row it belongs to.
CREATE FUNCTION trg_receita_bruta_ajustes_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_receita_bruta = NEW.id_receita_bruta;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_receita_bruta = OLD.id_receita_bruta;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_receita_bruta = NEW.id_receita_bruta;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_receita_bruta = OLD.id_receita_bruta;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_receita_bruta_ajustes_log AFTER INSERT OR UPDATE OR DELETE ON tb_receita_bruta_ajustes
    FOR EACH ROW EXECUTE FUNCTION trg_receita_bruta_ajustes_log();

-- R-2060: a change here is a change of the tb_receita_bruta row it belongs to.
CREATE FUNCTION trg_receita_bruta_proc_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_receita_bruta = NEW.id_receita_bruta;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_receita_bruta = OLD.id_receita_bruta;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_receita_bruta = NEW.id_receita_bruta;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_receita_bruta r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_receita_bruta = OLD.id_receita_bruta;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_receita_bruta_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_receita_bruta_proc
    FOR EACH ROW EXECUTE FUNCTION trg_receita_bruta_proc_log();

-- R-3010: the register row; an update marks the key and period it left and the one it joined.
CREATE FUNCTION trg_espetaculo_desportivo_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo,
                                  NEW.id_estabelecimento, NULL, NULL);
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo,
                                  OLD.id_estabelecimento, NULL, NULL);
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo,
                                  NEW.id_estabelecimento, NULL, NULL);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo,
                                  OLD.id_estabelecimento, NULL, NULL);
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_espetaculo_desportivo_log AFTER INSERT OR UPDATE OR DELETE ON tb_espetaculo_desportivo
    FOR EACH ROW EXECUTE FUNCTION trg_espetaculo_desportivo_log();

-- R-3010: a change here is a change of the tb_espetaculo_desportivo row it belongs to.
CREATE FUNCTION trg_ingresso_desportivo_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_ingresso_desportivo_log AFTER INSERT OR UPDATE OR DELETE ON tb_ingresso_desportivo
    FOR EACH ROW EXECUTE FUNCTION trg_ingresso_desportivo_log();

-- R-3010: a change here is a change of the tb_espetaculo_desportivo row it belongs to.
CREATE FUNCTION trg_outras_rectas_desp_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_outras_rectas_desp_log AFTER INSERT OR UPDATE OR DELETE ON tb_outras_rectas_desp
    FOR EACH ROW EXECUTE FUNCTION trg_outras_rectas_desp_log();

-- R-3010: a change here is a change of the tb_espetaculo_desportivo row it belongs to.
CREATE FUNCTION trg_espetaculo_desportivo_proc_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
    ELSIF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
            AND r.id_estabelecimento = NEW.id_estabelecimento
            AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo,
                                  r.id_estabelecimento, NULL, NULL)
           FROM tb_espetaculo_desportivo r
          WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
            AND r.id_estabelecimento = OLD.id_estabelecimento
            AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_espetaculo_desportivo_proc_log AFTER INSERT OR UPDATE OR DELETE ON tb_espetaculo_desportivo_proc
    FOR EACH ROW EXECUTE FUNCTION trg_espetaculo_desportivo_proc_log();

-- A processed receipt is rectified by the later rows of the same key: rows created while an
-- earlier row of their key was on its way were given the receipt known then.
CREATE FUNCTION trg_log_integracao_processado() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    UPDATE tb_log_integracao p
       SET num_recibo_anterior = NEW.num_recibo, tipo_alteracao = 'A'
     WHERE p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
       AND p.tipo_id_registro = NEW.tipo_id_registro AND p.dta_apuracao_doc = NEW.dta_apuracao_doc
       AND p.id_estabelecimento IS NOT DISTINCT FROM NEW.id_estabelecimento
       AND p.tp_insc_contraparte IS NOT DISTINCT FROM NEW.tp_insc_contraparte
       AND p.nr_insc_contraparte IS NOT DISTINCT FROM NEW.nr_insc_contraparte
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
