-- A deleted contributor leaves no R-1000 row that can never go out: rows that never left are
-- discarded, and so is its exclusion when the authority holds nothing of it (nothing accepted,
-- nothing on its way). The desktop refuses to delete a contributor the authority holds, whose
-- exclusion would need the certificate of the very row being deleted.

DROP TRIGGER trg_contribuinte_log_e;
CREATE TRIGGER trg_contribuinte_log_e AFTER DELETE ON tb_contribuinte
BEGIN
    INSERT INTO vw_log_tabela VALUES (OLD.id_contacloud, OLD.id_contribuinte, 1000, OLD.id_contribuinte, 'E', OLD.ambiente_reinf, 0);
    UPDATE tb_log_integracao
       SET exc_tipo_inscricao = OLD.tipo_inscricao, exc_num_inscricao = OLD.num_inscricao,
           exc_ini_valid = OLD.dta_inicio_obrigacao, exc_fim_valid = OLD.dta_final_obrigacao
     WHERE id_contacloud = OLD.id_contacloud AND id_contribuinte = OLD.id_contribuinte
       AND id_log = (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO')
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
END;
