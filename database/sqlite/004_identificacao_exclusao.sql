-- The exclusion of a table event (R-1000, R-1070) names the entry the authority holds: the
-- inscription or the process, and its validity. The register row is gone by the time the
-- exclusion goes out, so the delete triggers keep those values on the log row itself.

ALTER TABLE tb_log_integracao ADD COLUMN exc_tipo_inscricao INTEGER;
ALTER TABLE tb_log_integracao ADD COLUMN exc_num_inscricao  VARCHAR(14);
ALTER TABLE tb_log_integracao ADD COLUMN exc_tipo_processo  INTEGER;
ALTER TABLE tb_log_integracao ADD COLUMN exc_num_processo   VARCHAR(21);
ALTER TABLE tb_log_integracao ADD COLUMN exc_ini_valid      DATE_TEXT;
ALTER TABLE tb_log_integracao ADD COLUMN exc_fim_valid      DATE_TEXT;

-- The shared rule writes the row; its id is the sequence's last value, taken in this same
-- statement, so no other row can be meant.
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
END;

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
END;
