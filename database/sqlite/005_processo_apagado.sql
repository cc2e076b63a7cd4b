-- A deleted process leaves nothing waiting that can never go out: its rows that never left the
-- workstation (inclusion, alterations) are discarded, since their register row is gone; and
-- when none of its rows ever left, the authority holds nothing to exclude, so the exclusion is
-- discarded too.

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
                              AND (s.id_lote_envio IS NOT NULL
                                   OR s.flg_status NOT IN ('PENDENTE', 'DESCARTADO')
                                   OR coalesce(s.flg_status_log, '') = 'ENVIANDO')));
END;
