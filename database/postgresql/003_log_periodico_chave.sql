-- A periodic log row stands for one event as the authority keys it, not for a whole period:
-- R-2010/R-2020 per establishment and counterpart, R-2030 to R-2060 per establishment, R-3010
-- per establishment and day. The key is kept on the row; rows of table events and of the
-- closing dialogs leave it empty.
ALTER TABLE tb_log_integracao ADD COLUMN id_estabelecimento INTEGER;
ALTER TABLE tb_log_integracao ADD COLUMN tp_insc_contraparte INTEGER;
ALTER TABLE tb_log_integracao ADD COLUMN nr_insc_contraparte VARCHAR(14);

-- One pending row per event type, period and key. A change while that row is still pending
-- adds nothing; otherwise the new row rectifies the last processed receipt of the same key and
-- environment, when there is one. A change without a key (no establishment, or a document
-- without counterpart) has no event to feed.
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
    v_periodo := CASE WHEN p_tipo = 3010 THEN p_data ELSE date_trunc('month', p_data)::date END;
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

-- R-2010 / R-2020: the document's establishment and counterpart --------------------------

CREATE OR REPLACE FUNCTION trg_docto_fiscal_cab_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte,
                                  CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  OLD.dta_emissao, OLD.id_estabelecimento, p.tipo_inscricao, p.num_inscricao)
           FROM (SELECT 1) x
           LEFT JOIN tb_participante p
             ON p.id_contacloud = OLD.id_contacloud AND p.id_contribuinte = OLD.id_contribuinte
            AND p.id_participante = OLD.id_participante;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte,
                                  CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  NEW.dta_emissao, NEW.id_estabelecimento, p.tipo_inscricao, p.num_inscricao)
           FROM (SELECT 1) x
           LEFT JOIN tb_participante p
             ON p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
            AND p.id_participante = NEW.id_participante;
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION trg_docto_fiscal_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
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
                              c.dta_emissao, c.id_estabelecimento, p.tipo_inscricao, p.num_inscricao)
       FROM tb_docto_fiscal_cab c
       LEFT JOIN tb_participante p
         ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
        AND p.id_participante = c.id_participante
      WHERE c.id_contacloud = v_conta AND c.id_contribuinte = v_contrib AND c.id_docto_fiscal_cab = v_cab;
    RETURN NULL;
END
$$;

-- A new inscription of a counterpart moves its documents to another event.
CREATE FUNCTION trg_participante_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF (OLD.tipo_inscricao, OLD.num_inscricao) IS DISTINCT FROM (NEW.tipo_inscricao, NEW.num_inscricao) THEN
        PERFORM prc_log_periodico(c.id_contacloud, c.id_contribuinte,
                                  CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  c.dta_emissao, c.id_estabelecimento, OLD.tipo_inscricao, OLD.num_inscricao)
           FROM tb_docto_fiscal_cab c
          WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
            AND c.id_participante = OLD.id_participante;
        PERFORM prc_log_periodico(c.id_contacloud, c.id_contribuinte,
                                  CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END,
                                  c.dta_emissao, c.id_estabelecimento, NEW.tipo_inscricao, NEW.num_inscricao)
           FROM tb_docto_fiscal_cab c
          WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
            AND c.id_participante = NEW.id_participante;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER trg_participante_log AFTER UPDATE ON tb_participante
    FOR EACH ROW EXECUTE FUNCTION trg_participante_log();

-- R-2030 / R-2040: the entry's establishment ----------------------------------------------

CREATE OR REPLACE FUNCTION trg_recurso_cab_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(d.id_contacloud, d.id_contribuinte,
                                  CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, d.dta_lancamento,
                                  d.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det d
          WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
            AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        PERFORM prc_log_periodico(d.id_contacloud, d.id_contribuinte,
                                  CASE NEW.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, d.dta_lancamento,
                                  d.id_estabelecimento, NULL, NULL)
           FROM tb_recurso_det d
          WHERE d.id_contacloud = NEW.id_contacloud AND d.id_contribuinte = NEW.id_contribuinte
            AND d.id_participante = NEW.id_participante AND d.id_recurso = NEW.id_recurso;
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NULL END;
END
$$;

CREATE OR REPLACE FUNCTION trg_recurso_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    -- A process link has no establishment of its own: it counts in its entry's. A link going
    -- with its entry (cascade) finds none, and the entry itself has marked the event.
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(c.id_contacloud, c.id_contribuinte,
                                  CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento,
                                  CASE WHEN TG_TABLE_NAME = 'tb_recurso_det' THEN to_jsonb(OLD) ->> 'id_estabelecimento'
                                       ELSE (SELECT d.id_estabelecimento::text FROM tb_recurso_det d
                                              WHERE d.id_contacloud = OLD.id_contacloud
                                                AND d.id_contribuinte = OLD.id_contribuinte
                                                AND d.id_participante = OLD.id_participante
                                                AND d.id_recurso = OLD.id_recurso
                                                AND d.dta_lancamento = OLD.dta_lancamento) END::integer,
                                  NULL, NULL)
           FROM tb_recurso_cab c
          WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
            AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(c.id_contacloud, c.id_contribuinte,
                                  CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento,
                                  CASE WHEN TG_TABLE_NAME = 'tb_recurso_det' THEN to_jsonb(NEW) ->> 'id_estabelecimento'
                                       ELSE (SELECT d.id_estabelecimento::text FROM tb_recurso_det d
                                              WHERE d.id_contacloud = NEW.id_contacloud
                                                AND d.id_contribuinte = NEW.id_contribuinte
                                                AND d.id_participante = NEW.id_participante
                                                AND d.id_recurso = NEW.id_recurso
                                                AND d.dta_lancamento = NEW.dta_lancamento) END::integer,
                                  NULL, NULL)
           FROM tb_recurso_cab c
          WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
            AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
    END IF;
    RETURN NULL;
END
$$;

-- R-2050: the sale's establishment --------------------------------------------------------

CREATE OR REPLACE FUNCTION trg_comer_prod_rural_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data,
                                  OLD.id_estabelecimento, NULL, NULL);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data,
                                  NEW.id_estabelecimento, NULL, NULL);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION trg_comer_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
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
    PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL)
       FROM tb_comer_prod_rural r
      WHERE r.id_contacloud = v_conta AND r.id_contribuinte = v_contrib
        AND r.id_estabelecimento = v_estab AND r.id_comer_prod_rural = v_venda;
    RETURN NULL;
END
$$;

-- R-2060: the revenue's establishment -----------------------------------------------------

CREATE OR REPLACE FUNCTION trg_receita_bruta_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento,
                                  OLD.id_estabelecimento, NULL, NULL);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento,
                                  NEW.id_estabelecimento, NULL, NULL);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION trg_receita_bruta_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_conta integer; v_contrib integer; v_receita integer;
BEGIN
    IF TG_OP = 'DELETE' THEN
        v_conta := OLD.id_contacloud; v_contrib := OLD.id_contribuinte; v_receita := OLD.id_receita_bruta;
    ELSE
        v_conta := NEW.id_contacloud; v_contrib := NEW.id_contribuinte; v_receita := NEW.id_receita_bruta;
    END IF;
    PERFORM prc_log_periodico(r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento,
                              r.id_estabelecimento, NULL, NULL)
       FROM tb_receita_bruta r
      WHERE r.id_contacloud = v_conta AND r.id_contribuinte = v_contrib AND r.id_receita_bruta = v_receita;
    RETURN NULL;
END
$$;

-- R-3010: the show's establishment and day ------------------------------------------------

CREATE OR REPLACE FUNCTION trg_espetaculo_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM prc_log_periodico(OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo,
                                  OLD.id_estabelecimento, NULL, NULL);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        PERFORM prc_log_periodico(NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo,
                                  NEW.id_estabelecimento, NULL, NULL);
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION trg_espetaculo_filho_log() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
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
    PERFORM prc_log_periodico(e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo,
                              e.id_estabelecimento, NULL, NULL)
       FROM tb_espetaculo_desportivo e
      WHERE e.id_contacloud = v_conta AND e.id_contribuinte = v_contrib
        AND e.id_estabelecimento = v_estab AND e.id_espetaculo_desportivo = v_espetaculo;
    RETURN NULL;
END
$$;

DROP FUNCTION prc_log_periodico(integer, integer, integer, date);

-- Integration log: a processed receipt is rectified by the later rows of the same key.
CREATE OR REPLACE FUNCTION trg_log_integracao_processado() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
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

-- Existing databases: a pending row of a whole period becomes the row of its first key (in the
-- order the period's event took its header from, so it keeps its receipt), and every other key
-- of the period with register data gets a row of its own. Processed rows stay as they were.
CREATE TEMP TABLE tmp_chaves_periodicas ON COMMIT DROP AS
SELECT l.id_contacloud, l.id_contribuinte, l.id_log, g.estab, g.tp, g.nr,
       row_number() OVER (PARTITION BY l.id_contacloud, l.id_contribuinte, l.id_log
                          ORDER BY g.insc_estab, g.nr, g.tp, g.estab) AS ordem
  FROM tb_log_integracao l
  JOIN (SELECT DISTINCT c.id_contacloud AS conta, c.id_contribuinte AS contrib,
               CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END AS tipo,
               date_trunc('month', c.dta_emissao)::date AS periodo, c.id_estabelecimento AS estab,
               p.tipo_inscricao AS tp, p.num_inscricao AS nr, e.num_inscricao AS insc_estab
          FROM tb_docto_fiscal_cab c
          JOIN tb_participante p ON p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
                                AND p.id_participante = c.id_participante
          JOIN tb_contribuinte e ON e.id_contacloud = c.id_contacloud AND e.id_contribuinte = c.id_estabelecimento
         WHERE p.num_inscricao IS NOT NULL
        UNION
        SELECT DISTINCT d.id_contacloud, d.id_contribuinte,
               CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
               date_trunc('month', d.dta_lancamento)::date, d.id_estabelecimento, NULL::integer,
               NULL::varchar, e.num_inscricao
          FROM tb_recurso_det d
          JOIN tb_recurso_cab c ON c.id_contacloud = d.id_contacloud AND c.id_contribuinte = d.id_contribuinte
                               AND c.id_participante = d.id_participante AND c.id_recurso = d.id_recurso
          JOIN tb_contribuinte e ON e.id_contacloud = d.id_contacloud AND e.id_contribuinte = d.id_estabelecimento
        UNION
        SELECT DISTINCT r.id_contacloud, r.id_contribuinte, 2050, date_trunc('month', r.data)::date,
               r.id_estabelecimento, NULL::integer, NULL::varchar, e.num_inscricao
          FROM tb_comer_prod_rural r
          JOIN tb_contribuinte e ON e.id_contacloud = r.id_contacloud AND e.id_contribuinte = r.id_estabelecimento
        UNION
        SELECT DISTINCT r.id_contacloud, r.id_contribuinte, 2060, date_trunc('month', r.dta_lancamento)::date,
               r.id_estabelecimento, NULL::integer, NULL::varchar, e.num_inscricao
          FROM tb_receita_bruta r
          JOIN tb_contribuinte e ON e.id_contacloud = r.id_contacloud AND e.id_contribuinte = r.id_estabelecimento
        UNION
        SELECT DISTINCT s.id_contacloud, s.id_contribuinte, 3010, s.dta_espetaculo,
               s.id_estabelecimento, NULL::integer, NULL::varchar, e.num_inscricao
          FROM tb_espetaculo_desportivo s
          JOIN tb_contribuinte e ON e.id_contacloud = s.id_contacloud AND e.id_contribuinte = s.id_estabelecimento
       ) g ON g.conta = l.id_contacloud AND g.contrib = l.id_contribuinte AND g.tipo = l.tipo_id_registro
          AND g.periodo = l.dta_apuracao_doc
 WHERE l.tipo_id_registro IN (2010, 2020, 2030, 2040, 2050, 2060, 3010)
   AND l.flg_status = 'PENDENTE' AND l.id_estabelecimento IS NULL;

UPDATE tb_log_integracao l
   SET id_estabelecimento = g.estab, tp_insc_contraparte = g.tp, nr_insc_contraparte = g.nr
  FROM tmp_chaves_periodicas g
 WHERE g.ordem = 1 AND l.id_contacloud = g.id_contacloud AND l.id_contribuinte = g.id_contribuinte
   AND l.id_log = g.id_log;

INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                               tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                               flg_status, id_usuario, id_estabelecimento, tp_insc_contraparte,
                               nr_insc_contraparte)
SELECT l.id_contacloud, l.id_contribuinte, nextval('seq_log_integracao'), 0, l.tipo_id_registro, 'I',
       l.dta_alteracao, l.dta_apuracao_doc, l.ambiente_reinf, 'PENDENTE', l.id_usuario, g.estab, g.tp, g.nr
  FROM tmp_chaves_periodicas g
  JOIN tb_log_integracao l ON l.id_contacloud = g.id_contacloud AND l.id_contribuinte = g.id_contribuinte
                          AND l.id_log = g.id_log
 WHERE g.ordem > 1
 ORDER BY g.id_contacloud, g.id_contribuinte, g.id_log, g.ordem;
