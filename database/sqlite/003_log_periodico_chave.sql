-- A periodic log row stands for one event as the authority keys it, not for a whole period:
-- R-2010/R-2020 per establishment and counterpart, R-2030 to R-2060 per establishment, R-3010
-- per establishment and day. The key is kept on the row; rows of table events and of the
-- closing dialogs leave it empty.
ALTER TABLE tb_log_integracao ADD COLUMN id_estabelecimento INTEGER;
ALTER TABLE tb_log_integracao ADD COLUMN tp_insc_contraparte INTEGER;
ALTER TABLE tb_log_integracao ADD COLUMN nr_insc_contraparte VARCHAR(14);

DROP TRIGGER trg_docto_fiscal_cab_log_i;
DROP TRIGGER trg_docto_fiscal_cab_log_a;
DROP TRIGGER trg_docto_fiscal_cab_log_e;
DROP TRIGGER trg_docto_fiscal_det_log_i;
DROP TRIGGER trg_docto_fiscal_det_log_a;
DROP TRIGGER trg_docto_fiscal_det_log_e;
DROP TRIGGER trg_docto_fiscal_proc_log_i;
DROP TRIGGER trg_docto_fiscal_proc_log_a;
DROP TRIGGER trg_docto_fiscal_proc_log_e;
DROP TRIGGER trg_recurso_cab_log_a;
DROP TRIGGER trg_recurso_cab_log_e;
DROP TRIGGER trg_recurso_det_log_i;
DROP TRIGGER trg_recurso_det_log_a;
DROP TRIGGER trg_recurso_det_log_e;
DROP TRIGGER trg_recurso_proc_log_i;
DROP TRIGGER trg_recurso_proc_log_a;
DROP TRIGGER trg_recurso_proc_log_e;
DROP TRIGGER trg_comer_prod_rural_log_i;
DROP TRIGGER trg_comer_prod_rural_log_a;
DROP TRIGGER trg_comer_prod_rural_log_e;
DROP TRIGGER trg_info_comercializacao_log_i;
DROP TRIGGER trg_info_comercializacao_log_a;
DROP TRIGGER trg_info_comercializacao_log_e;
DROP TRIGGER trg_info_comer_processo_log_i;
DROP TRIGGER trg_info_comer_processo_log_a;
DROP TRIGGER trg_info_comer_processo_log_e;
DROP TRIGGER trg_receita_bruta_log_i;
DROP TRIGGER trg_receita_bruta_log_a;
DROP TRIGGER trg_receita_bruta_log_e;
DROP TRIGGER trg_receita_bruta_ajustes_log_i;
DROP TRIGGER trg_receita_bruta_ajustes_log_a;
DROP TRIGGER trg_receita_bruta_ajustes_log_e;
DROP TRIGGER trg_receita_bruta_proc_log_i;
DROP TRIGGER trg_receita_bruta_proc_log_a;
DROP TRIGGER trg_receita_bruta_proc_log_e;
DROP TRIGGER trg_espetaculo_desportivo_log_i;
DROP TRIGGER trg_espetaculo_desportivo_log_a;
DROP TRIGGER trg_espetaculo_desportivo_log_e;
DROP TRIGGER trg_ingresso_desportivo_log_i;
DROP TRIGGER trg_ingresso_desportivo_log_a;
DROP TRIGGER trg_ingresso_desportivo_log_e;
DROP TRIGGER trg_outras_rectas_desp_log_i;
DROP TRIGGER trg_outras_rectas_desp_log_a;
DROP TRIGGER trg_outras_rectas_desp_log_e;
DROP TRIGGER trg_espetaculo_desportivo_proc_log_i;
DROP TRIGGER trg_espetaculo_desportivo_proc_log_a;
DROP TRIGGER trg_espetaculo_desportivo_proc_log_e;
DROP TRIGGER trg_log_periodico;
DROP VIEW vw_log_periodico;
DROP TRIGGER trg_log_integracao_processado;

-- One pending row per event type, period and key, given any date of the period. A change while
-- that row is still pending adds nothing; otherwise the new row rectifies the last processed
-- receipt of the same key and environment, when there is one. A change without a key (no
-- establishment, or a document without counterpart) has no event to feed.
CREATE VIEW vw_log_periodico AS
SELECT id_contacloud, id_contribuinte, tipo_id_registro, dta_apuracao_doc AS dta_referencia,
       id_estabelecimento, tp_insc_contraparte, nr_insc_contraparte
  FROM tb_log_integracao WHERE 0;

CREATE TRIGGER trg_log_periodico INSTEAD OF INSERT ON vw_log_periodico
WHEN NEW.tipo_id_registro IS NOT NULL AND date(NEW.dta_referencia) IS NOT NULL
 AND NEW.id_estabelecimento IS NOT NULL
 AND (NEW.tipo_id_registro NOT IN (2010, 2020) OR NEW.nr_insc_contraparte IS NOT NULL)
 AND NOT EXISTS (
     SELECT 1 FROM tb_log_integracao l
      WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
        AND l.tipo_id_registro = NEW.tipo_id_registro
        AND l.dta_apuracao_doc = CASE WHEN NEW.tipo_id_registro = 3010 THEN date(NEW.dta_referencia)
                                      ELSE date(NEW.dta_referencia, 'start of month') END
        AND l.id_estabelecimento = NEW.id_estabelecimento
        AND l.tp_insc_contraparte IS NEW.tp_insc_contraparte
        AND l.nr_insc_contraparte IS NEW.nr_insc_contraparte
        AND l.flg_status = 'PENDENTE')
BEGIN
    UPDATE tb_sequencia SET valor = valor + 1 WHERE nome = 'SEQ_LOG_INTEGRACAO';
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario, num_recibo_anterior, id_estabelecimento,
                                   tp_insc_contraparte, nr_insc_contraparte)
    SELECT NEW.id_contacloud, NEW.id_contribuinte,
           (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO'),
           0, NEW.tipo_id_registro,
           CASE WHEN x.recibo IS NULL THEN 'I' ELSE 'A' END,
           CASE WHEN NEW.tipo_id_registro IN (2030, 2040) THEN x.periodo || ' 00:00:00'
                ELSE datetime('now', 'localtime') END,
           x.periodo, x.ambiente, 'PENDENTE', varelo_id_usuario(), x.recibo, NEW.id_estabelecimento,
           NEW.tp_insc_contraparte, NEW.nr_insc_contraparte
      FROM (SELECT p.periodo, c.ambiente_reinf AS ambiente,
                   (SELECT l.num_recibo FROM tb_log_integracao l
                     WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
                       AND l.tipo_id_registro = NEW.tipo_id_registro AND l.dta_apuracao_doc = p.periodo
                       AND l.id_estabelecimento = NEW.id_estabelecimento
                       AND l.tp_insc_contraparte IS NEW.tp_insc_contraparte
                       AND l.nr_insc_contraparte IS NEW.nr_insc_contraparte
                       AND l.flg_status = 'PROCESSADO' AND coalesce(trim(l.num_recibo), '') <> ''
                       AND l.ambiente_reinf IS c.ambiente_reinf
                     ORDER BY l.id_log DESC LIMIT 1) AS recibo
              FROM (SELECT CASE WHEN NEW.tipo_id_registro = 3010 THEN date(NEW.dta_referencia)
                                ELSE date(NEW.dta_referencia, 'start of month') END AS periodo) p
              LEFT JOIN tb_contribuinte c
                ON c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte) x;
END;

-- R-2010 / R-2020: the document's establishment and counterpart ------------------------------

CREATE TRIGGER trg_docto_fiscal_cab_log_i AFTER INSERT ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, NEW.dta_emissao,
           NEW.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p
        ON p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
       AND p.id_participante = NEW.id_participante;
END;

CREATE TRIGGER trg_docto_fiscal_cab_log_a AFTER UPDATE ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, OLD.dta_emissao,
           OLD.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p
        ON p.id_contacloud = OLD.id_contacloud AND p.id_contribuinte = OLD.id_contribuinte
       AND p.id_participante = OLD.id_participante;
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, NEW.dta_emissao,
           NEW.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p
        ON p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
       AND p.id_participante = NEW.id_participante;
END;

CREATE TRIGGER trg_docto_fiscal_cab_log_e AFTER DELETE ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, OLD.dta_emissao,
           OLD.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p
        ON p.id_contacloud = OLD.id_contacloud AND p.id_contribuinte = OLD.id_contribuinte
       AND p.id_participante = OLD.id_participante;
END;

CREATE TRIGGER trg_docto_fiscal_det_log_i AFTER INSERT ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_det_log_a AFTER UPDATE ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_det_log_e AFTER DELETE ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_i AFTER INSERT ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_a AFTER UPDATE ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_e AFTER DELETE ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab c
      LEFT JOIN tb_participante p
        ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
       AND p.id_participante = c.id_participante
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
END;

-- A new inscription of a counterpart moves its documents to another event.

CREATE TRIGGER trg_participante_log_a AFTER UPDATE OF tipo_inscricao, num_inscricao ON tb_participante
WHEN OLD.tipo_inscricao IS NOT NEW.tipo_inscricao OR OLD.num_inscricao IS NOT NEW.num_inscricao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, OLD.tipo_inscricao, OLD.num_inscricao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao,
           c.id_estabelecimento, NEW.tipo_inscricao, NEW.num_inscricao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante;
END;

-- R-2030 / R-2040: the entry's establishment -------------------------------------------------

CREATE TRIGGER trg_recurso_cab_log_a AFTER UPDATE ON tb_recurso_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT d.id_contacloud, d.id_contribuinte, CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, d.dta_lancamento,
           d.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det d
     WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
       AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT d.id_contacloud, d.id_contribuinte, CASE NEW.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, d.dta_lancamento,
           d.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det d
     WHERE d.id_contacloud = NEW.id_contacloud AND d.id_contribuinte = NEW.id_contribuinte
       AND d.id_participante = NEW.id_participante AND d.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_cab_log_e BEFORE DELETE ON tb_recurso_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT d.id_contacloud, d.id_contribuinte, CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, d.dta_lancamento,
           d.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det d
     WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
       AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_i AFTER INSERT ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento,
           NEW.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_a AFTER UPDATE ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento,
           OLD.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento,
           NEW.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_e AFTER DELETE ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento,
           OLD.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
END;

-- A process link counts in its entry's establishment; a link going with its entry finds
-- none, and the entry itself has marked the event.

CREATE TRIGGER trg_recurso_proc_log_i AFTER INSERT ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento,
           (SELECT d.id_estabelecimento FROM tb_recurso_det d
             WHERE d.id_contacloud = NEW.id_contacloud AND d.id_contribuinte = NEW.id_contribuinte
               AND d.id_participante = NEW.id_participante AND d.id_recurso = NEW.id_recurso
               AND d.dta_lancamento = NEW.dta_lancamento), NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_proc_log_a AFTER UPDATE ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento,
           (SELECT d.id_estabelecimento FROM tb_recurso_det d
             WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
               AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso
               AND d.dta_lancamento = OLD.dta_lancamento), NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento,
           (SELECT d.id_estabelecimento FROM tb_recurso_det d
             WHERE d.id_contacloud = NEW.id_contacloud AND d.id_contribuinte = NEW.id_contribuinte
               AND d.id_participante = NEW.id_participante AND d.id_recurso = NEW.id_recurso
               AND d.dta_lancamento = NEW.dta_lancamento), NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_proc_log_e AFTER DELETE ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento,
           (SELECT d.id_estabelecimento FROM tb_recurso_det d
             WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
               AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso
               AND d.dta_lancamento = OLD.dta_lancamento), NULL, NULL
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
END;

-- R-2050: the sale's establishment -----------------------------------------------------------

CREATE TRIGGER trg_comer_prod_rural_log_i AFTER INSERT ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data, NEW.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_comer_prod_rural_log_a AFTER UPDATE ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data, OLD.id_estabelecimento, NULL, NULL);
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data, NEW.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_comer_prod_rural_log_e AFTER DELETE ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data, OLD.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_info_comercializacao_log_i AFTER INSERT ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comercializacao_log_a AFTER UPDATE ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comercializacao_log_e AFTER DELETE ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_i AFTER INSERT ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_a AFTER UPDATE ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_e AFTER DELETE ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
END;

-- R-2060: the revenue's establishment --------------------------------------------------------

CREATE TRIGGER trg_receita_bruta_log_i AFTER INSERT ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento, NEW.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_receita_bruta_log_a AFTER UPDATE ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento, OLD.id_estabelecimento, NULL, NULL);
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento, NEW.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_receita_bruta_log_e AFTER DELETE ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento, OLD.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_i AFTER INSERT ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_a AFTER UPDATE ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_e AFTER DELETE ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_i AFTER INSERT ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_a AFTER UPDATE ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_e AFTER DELETE ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL, NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
END;

-- R-3010: the show's establishment and day ---------------------------------------------------

CREATE TRIGGER trg_espetaculo_desportivo_log_i AFTER INSERT ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo, NEW.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_espetaculo_desportivo_log_a AFTER UPDATE ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo, OLD.id_estabelecimento, NULL, NULL);
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo, NEW.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_espetaculo_desportivo_log_e AFTER DELETE ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo, OLD.id_estabelecimento, NULL, NULL);
END;

CREATE TRIGGER trg_ingresso_desportivo_log_i AFTER INSERT ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_ingresso_desportivo_log_a AFTER UPDATE ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_ingresso_desportivo_log_e AFTER DELETE ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_i AFTER INSERT ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_a AFTER UPDATE ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_e AFTER DELETE ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_i AFTER INSERT ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_a AFTER UPDATE ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_e AFTER DELETE ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo, e.id_estabelecimento, NULL, NULL
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

-- Integration log: a processed receipt is rectified by the later rows of the same key.
CREATE TRIGGER trg_log_integracao_processado AFTER UPDATE OF flg_status ON tb_log_integracao
WHEN NEW.flg_status = 'PROCESSADO' AND OLD.flg_status IS NOT 'PROCESSADO'
 AND NEW.tipo_id_registro IN (2010, 2020, 2030, 2040, 2050, 2060, 3010)
 AND coalesce(trim(NEW.num_recibo), '') <> ''
BEGIN
    UPDATE tb_log_integracao
       SET num_recibo_anterior = NEW.num_recibo, tipo_alteracao = 'A'
     WHERE id_contacloud = NEW.id_contacloud AND id_contribuinte = NEW.id_contribuinte
       AND tipo_id_registro = NEW.tipo_id_registro AND dta_apuracao_doc = NEW.dta_apuracao_doc
       AND id_estabelecimento IS NEW.id_estabelecimento
       AND tp_insc_contraparte IS NEW.tp_insc_contraparte
       AND nr_insc_contraparte IS NEW.nr_insc_contraparte
       AND ambiente_reinf IS NEW.ambiente_reinf
       AND id_log > NEW.id_log AND flg_status = 'PENDENTE'
       AND (coalesce(trim(num_recibo_anterior), '') = '' OR num_recibo_anterior IS NEW.num_recibo_anterior);
END;

-- Existing databases: a pending row of a whole period becomes the row of its first key (in the
-- order the period's event took its header from, so it keeps its receipt), and every other key
-- of the period with register data gets a row of its own. Processed rows stay as they were.
CREATE TEMP TABLE tmp_chaves_periodicas AS
SELECT l.id_contacloud, l.id_contribuinte, l.id_log, g.estab, g.tp, g.nr,
       row_number() OVER (PARTITION BY l.id_contacloud, l.id_contribuinte, l.id_log
                          ORDER BY g.insc_estab, g.nr, g.tp, g.estab) AS ordem,
       row_number() OVER (ORDER BY l.id_contacloud, l.id_contribuinte, l.id_log, g.insc_estab, g.nr,
                                   g.tp, g.estab) AS numero
  FROM tb_log_integracao l
  JOIN (SELECT DISTINCT c.id_contacloud AS conta, c.id_contribuinte AS contrib,
               CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END AS tipo,
               date(c.dta_emissao, 'start of month') AS periodo, c.id_estabelecimento AS estab,
               p.tipo_inscricao AS tp, p.num_inscricao AS nr, e.num_inscricao AS insc_estab
          FROM tb_docto_fiscal_cab c
          JOIN tb_participante p ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
                                AND p.id_participante = c.id_participante
          JOIN tb_contribuinte e ON e.id_contacloud = c.id_contacloud AND e.id_contribuinte = c.id_estabelecimento
         WHERE p.num_inscricao IS NOT NULL
        UNION
        SELECT DISTINCT d.id_contacloud, d.id_contribuinte,
               CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
               date(d.dta_lancamento, 'start of month'), d.id_estabelecimento, NULL, NULL, e.num_inscricao
          FROM tb_recurso_det d
          JOIN tb_recurso_cab c ON c.id_contacloud = d.id_contacloud AND c.id_contribuinte = d.id_contribuinte
                               AND c.id_participante = d.id_participante AND c.id_recurso = d.id_recurso
          JOIN tb_contribuinte e ON e.id_contacloud = d.id_contacloud AND e.id_contribuinte = d.id_estabelecimento
        UNION
        SELECT DISTINCT r.id_contacloud, r.id_contribuinte, 2050, date(r.data, 'start of month'),
               r.id_estabelecimento, NULL, NULL, e.num_inscricao
          FROM tb_comer_prod_rural r
          JOIN tb_contribuinte e ON e.id_contacloud = r.id_contacloud AND e.id_contribuinte = r.id_estabelecimento
        UNION
        SELECT DISTINCT r.id_contacloud, r.id_contribuinte, 2060, date(r.dta_lancamento, 'start of month'),
               r.id_estabelecimento, NULL, NULL, e.num_inscricao
          FROM tb_receita_bruta r
          JOIN tb_contribuinte e ON e.id_contacloud = r.id_contacloud AND e.id_contribuinte = r.id_estabelecimento
        UNION
        SELECT DISTINCT s.id_contacloud, s.id_contribuinte, 3010, date(s.dta_espetaculo),
               s.id_estabelecimento, NULL, NULL, e.num_inscricao
          FROM tb_espetaculo_desportivo s
          JOIN tb_contribuinte e ON e.id_contacloud = s.id_contacloud AND e.id_contribuinte = s.id_estabelecimento
       ) g ON g.conta = l.id_contacloud AND g.contrib = l.id_contribuinte AND g.tipo = l.tipo_id_registro
          AND g.periodo = l.dta_apuracao_doc
 WHERE l.tipo_id_registro IN (2010, 2020, 2030, 2040, 2050, 2060, 3010)
   AND l.flg_status = 'PENDENTE' AND l.id_estabelecimento IS NULL;

UPDATE tb_log_integracao
   SET (id_estabelecimento, tp_insc_contraparte, nr_insc_contraparte) =
       (SELECT g.estab, g.tp, g.nr FROM temp.tmp_chaves_periodicas g
         WHERE g.ordem = 1 AND g.id_contacloud = tb_log_integracao.id_contacloud
           AND g.id_contribuinte = tb_log_integracao.id_contribuinte AND g.id_log = tb_log_integracao.id_log)
 WHERE EXISTS (SELECT 1 FROM temp.tmp_chaves_periodicas g
                WHERE g.ordem = 1 AND g.id_contacloud = tb_log_integracao.id_contacloud
                  AND g.id_contribuinte = tb_log_integracao.id_contribuinte
                  AND g.id_log = tb_log_integracao.id_log);

INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                               tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                               flg_status, id_usuario, id_estabelecimento, tp_insc_contraparte,
                               nr_insc_contraparte)
SELECT l.id_contacloud, l.id_contribuinte,
       (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO') + g.numero, 0,
       l.tipo_id_registro, 'I', l.dta_alteracao, l.dta_apuracao_doc, l.ambiente_reinf, 'PENDENTE',
       l.id_usuario, g.estab, g.tp, g.nr
  FROM temp.tmp_chaves_periodicas g
  JOIN tb_log_integracao l ON l.id_contacloud = g.id_contacloud AND l.id_contribuinte = g.id_contribuinte
                          AND l.id_log = g.id_log
 WHERE g.ordem > 1;

UPDATE tb_sequencia
   SET valor = valor + (SELECT coalesce(max(numero), 0) FROM temp.tmp_chaves_periodicas)
 WHERE nome = 'SEQ_LOG_INTEGRACAO';

DROP TABLE temp.tmp_chaves_periodicas;
