-- The exclusion of a table event (R-1000, R-1070) names the entry the authority holds: the
-- inscription or the process, and its validity. The register row is gone by the time the
-- exclusion goes out, so the delete triggers keep those values on the log row itself.

ALTER TABLE tb_log_integracao
    ADD COLUMN exc_tipo_inscricao INTEGER,
    ADD COLUMN exc_num_inscricao  VARCHAR(14),
    ADD COLUMN exc_tipo_processo  INTEGER,
    ADD COLUMN exc_num_processo   VARCHAR(21),
    ADD COLUMN exc_ini_valid      DATE,
    ADD COLUMN exc_fim_valid      DATE;

-- The shared rule writes the row with the sequence's next value; currval is that value in
-- this session.
CREATE OR REPLACE FUNCTION trg_contribuinte_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte, 'I', false, NEW.ambiente_reinf);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(OLD.id_contacloud, OLD.id_contribuinte, 1000, OLD.id_contribuinte, 'E', false, OLD.ambiente_reinf);
        UPDATE tb_log_integracao
           SET exc_tipo_inscricao = OLD.tipo_inscricao, exc_num_inscricao = OLD.num_inscricao,
               exc_ini_valid = OLD.dta_inicio_obrigacao, exc_fim_valid = OLD.dta_final_obrigacao
         WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
           AND id_log = currval('seq_log_integracao')
           AND tipo_id_registro = 1000 AND tipo_alteracao = 'E';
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

CREATE OR REPLACE FUNCTION trg_proc_adm_jud_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM prc_log_tabela(NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud, 'I', false, NULL);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM prc_log_tabela(OLD.id_contacloud, OLD.id_contribuinte, 1070, OLD.id_proc_adm_jud, 'E', false, NULL);
        UPDATE tb_log_integracao
           SET exc_tipo_processo = OLD.tipo_processo, exc_num_processo = OLD.num_processo,
               exc_ini_valid = OLD.per_inicial, exc_fim_valid = OLD.per_final
         WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
           AND id_log = currval('seq_log_integracao')
           AND tipo_id_registro = 1070 AND tipo_alteracao = 'E';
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
