-- A deleted process whose every event the authority refused holds nothing there to exclude:
-- its exclusion is discarded as when nothing ever left. Only an accepted event, or one that
-- may still be (on its way, in a batch awaiting its result), keeps the exclusion.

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
