-- A deleted contributor leaves no R-1000 row that can never go out: rows that never left are
-- discarded, and so is its exclusion when the authority holds nothing of it (nothing accepted,
-- nothing on its way). The desktop refuses to delete a contributor the authority holds, whose
-- exclusion would need the certificate of the very row being deleted.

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
