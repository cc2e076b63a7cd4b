-- A deleted process whose every event the authority refused holds nothing there to exclude:
-- its exclusion is discarded as when nothing ever left. Only an accepted event, or one that
-- may still be (on its way, in a batch awaiting its result), keeps the exclusion.

DROP TRIGGER trg_proc_adm_jud_log_e;
CREATE TRIGGER trg_proc_adm_jud_log_e AFTER DELETE ON tb_proc_adm_jud
BEGIN
    INSERT INTO vw_log_tabela VALUES (OLD.id_contacloud, OLD.id_contribuinte, 1070, OLD.id_proc_adm_jud, 'E', NULL, 0);
    UPDATE tb_log_integracao
       SET exc_tipo_processo = OLD.tipo_processo, exc_num_processo = OLD.num_processo,
           exc_ini_valid = OLD.per_inicial, exc_fim_valid = OLD.per_final
     WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
       AND id_log = (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO')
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
END;
