-- Integration-log triggers, written by gerar-gatilhos from the description in
-- database/gatilhos/U_DescricaoLog.h: do not edit; change the description and run
--     cmake --build build --target gatilhos
-- Which table feeds which event, and why: database/README.md.
-- Every earlier log trigger is dropped first, so the script also replaces the hand-written
-- ones of versions 1 to 7.

DROP TRIGGER IF EXISTS trg_contribuinte_log_i;
DROP TRIGGER IF EXISTS trg_contribuinte_log_a;
DROP TRIGGER IF EXISTS trg_contribuinte_log_e;
DROP TRIGGER IF EXISTS trg_contrib_softhouse_log_i;
DROP TRIGGER IF EXISTS trg_contrib_softhouse_log_a;
DROP TRIGGER IF EXISTS trg_contrib_softhouse_log_e;
DROP TRIGGER IF EXISTS trg_soft_house_log_a;
DROP TRIGGER IF EXISTS trg_proc_adm_jud_log_i;
DROP TRIGGER IF EXISTS trg_proc_adm_jud_log_a;
DROP TRIGGER IF EXISTS trg_proc_adm_jud_log_e;
DROP TRIGGER IF EXISTS trg_info_susp_log_i;
DROP TRIGGER IF EXISTS trg_info_susp_log_a;
DROP TRIGGER IF EXISTS trg_info_susp_log_e;
DROP TRIGGER IF EXISTS trg_docto_fiscal_cab_log_i;
DROP TRIGGER IF EXISTS trg_docto_fiscal_cab_log_a;
DROP TRIGGER IF EXISTS trg_docto_fiscal_cab_log_e;
DROP TRIGGER IF EXISTS trg_participante_log_a;
DROP TRIGGER IF EXISTS trg_docto_fiscal_det_log_i;
DROP TRIGGER IF EXISTS trg_docto_fiscal_det_log_a;
DROP TRIGGER IF EXISTS trg_docto_fiscal_det_log_e;
DROP TRIGGER IF EXISTS trg_docto_fiscal_proc_log_i;
DROP TRIGGER IF EXISTS trg_docto_fiscal_proc_log_a;
DROP TRIGGER IF EXISTS trg_docto_fiscal_proc_log_e;
DROP TRIGGER IF EXISTS trg_recurso_det_log_i;
DROP TRIGGER IF EXISTS trg_recurso_det_log_a;
DROP TRIGGER IF EXISTS trg_recurso_det_log_e;
DROP TRIGGER IF EXISTS trg_recurso_cab_log_a;
DROP TRIGGER IF EXISTS trg_recurso_cab_log_e;
DROP TRIGGER IF EXISTS trg_recurso_proc_log_i;
DROP TRIGGER IF EXISTS trg_recurso_proc_log_a;
DROP TRIGGER IF EXISTS trg_recurso_proc_log_e;
DROP TRIGGER IF EXISTS trg_comer_prod_rural_log_i;
DROP TRIGGER IF EXISTS trg_comer_prod_rural_log_a;
DROP TRIGGER IF EXISTS trg_comer_prod_rural_log_e;
DROP TRIGGER IF EXISTS trg_info_comercializacao_log_i;
DROP TRIGGER IF EXISTS trg_info_comercializacao_log_a;
DROP TRIGGER IF EXISTS trg_info_comercializacao_log_e;
DROP TRIGGER IF EXISTS trg_info_comer_processo_log_i;
DROP TRIGGER IF EXISTS trg_info_comer_processo_log_a;
DROP TRIGGER IF EXISTS trg_info_comer_processo_log_e;
DROP TRIGGER IF EXISTS trg_receita_bruta_log_i;
DROP TRIGGER IF EXISTS trg_receita_bruta_log_a;
DROP TRIGGER IF EXISTS trg_receita_bruta_log_e;
DROP TRIGGER IF EXISTS trg_receita_bruta_ajustes_log_i;
DROP TRIGGER IF EXISTS trg_receita_bruta_ajustes_log_a;
DROP TRIGGER IF EXISTS trg_receita_bruta_ajustes_log_e;
DROP TRIGGER IF EXISTS trg_receita_bruta_proc_log_i;
DROP TRIGGER IF EXISTS trg_receita_bruta_proc_log_a;
DROP TRIGGER IF EXISTS trg_receita_bruta_proc_log_e;
DROP TRIGGER IF EXISTS trg_espetaculo_desportivo_log_i;
DROP TRIGGER IF EXISTS trg_espetaculo_desportivo_log_a;
DROP TRIGGER IF EXISTS trg_espetaculo_desportivo_log_e;
DROP TRIGGER IF EXISTS trg_ingresso_desportivo_log_i;
DROP TRIGGER IF EXISTS trg_ingresso_desportivo_log_a;
DROP TRIGGER IF EXISTS trg_ingresso_desportivo_log_e;
DROP TRIGGER IF EXISTS trg_outras_rectas_desp_log_i;
DROP TRIGGER IF EXISTS trg_outras_rectas_desp_log_a;
DROP TRIGGER IF EXISTS trg_outras_rectas_desp_log_e;
DROP TRIGGER IF EXISTS trg_espetaculo_desportivo_proc_log_i;
DROP TRIGGER IF EXISTS trg_espetaculo_desportivo_proc_log_a;
DROP TRIGGER IF EXISTS trg_espetaculo_desportivo_proc_log_e;
DROP TRIGGER IF EXISTS trg_log_integracao_processado;
DROP VIEW IF EXISTS vw_log_tabela;
DROP VIEW IF EXISTS vw_log_periodico;

-- SQLite has no procedures, so the two rules live once each in the INSTEAD OF triggers of the
-- views vw_log_tabela and vw_log_periodico; every table trigger just inserts into one of them.
-- varelo_id_usuario() is registered by the client on its connection.

-- One row per change of a table event. A change of a dependent row is an alteration of its
-- parent (so_sem_pendente = 1), and adds nothing while the parent already has a row waiting
-- to be sent: that row reads the register data when it goes out.
CREATE VIEW vw_log_tabela AS
SELECT id_contacloud, id_contribuinte, tipo_id_registro, id_registro, tipo_alteracao, ambiente_reinf,
       0 AS so_sem_pendente
  FROM tb_log_integracao WHERE 0;

CREATE TRIGGER trg_log_tabela INSTEAD OF INSERT ON vw_log_tabela
WHEN NOT (NEW.so_sem_pendente = 1 AND EXISTS (
          SELECT 1 FROM tb_log_integracao l
           WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
             AND l.tipo_id_registro = NEW.tipo_id_registro AND l.id_registro = NEW.id_registro
             AND l.flg_status = 'PENDENTE'))
BEGIN
    UPDATE tb_sequencia SET valor = valor + 1 WHERE nome = 'SEQ_LOG_INTEGRACAO';
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario)
    VALUES (NEW.id_contacloud, NEW.id_contribuinte,
            (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO'),
            NEW.id_registro, NEW.tipo_id_registro, NEW.tipo_alteracao, datetime('now', 'localtime'), NULL,
            coalesce(NEW.ambiente_reinf, (SELECT c.ambiente_reinf FROM tb_contribuinte c
                                           WHERE c.id_contacloud = NEW.id_contacloud
                                             AND c.id_contribuinte = NEW.id_contribuinte)),
            'PENDENTE', varelo_id_usuario());
END;

-- One pending row per event type, period and key, given any date of the period. A change while
-- that row is still pending adds nothing; otherwise the new row rectifies the last processed
-- receipt of the same key and environment, when there is one. A change without a key (no
-- establishment, or no counterpart where the key has one) has no event to feed.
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
        AND l.dta_apuracao_doc = CASE WHEN NEW.tipo_id_registro IN (3010) THEN date(NEW.dta_referencia) ELSE date(NEW.dta_referencia, 'start of month') END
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
           CASE WHEN NEW.tipo_id_registro IN (2030, 2040) THEN x.periodo || ' 00:00:00' ELSE datetime('now', 'localtime') END,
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
              FROM (SELECT CASE WHEN NEW.tipo_id_registro IN (3010) THEN date(NEW.dta_referencia) ELSE date(NEW.dta_referencia, 'start of month') END AS periodo) p
              LEFT JOIN tb_contribuinte c
                ON c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte) x;
END;

-- R-1000: the register row, one log row per change.
CREATE TRIGGER trg_contribuinte_log_i AFTER INSERT ON tb_contribuinte
BEGIN
    INSERT INTO vw_log_tabela
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte, 'I',
           NEW.ambiente_reinf, 0;
END;

CREATE TRIGGER trg_contribuinte_log_a AFTER UPDATE ON tb_contribuinte
WHEN OLD.tipo_inscricao IS NOT NEW.tipo_inscricao OR OLD.num_inscricao IS NOT NEW.num_inscricao
  OR OLD.classif_trib IS NOT NEW.classif_trib OR OLD.ind_obrg_escrit IS NOT NEW.ind_obrg_escrit
  OR OLD.ind_deso_folha IS NOT NEW.ind_deso_folha
  OR OLD.ind_acordo_isen_multa IS NOT NEW.ind_acordo_isen_multa
  OR OLD.ind_pessoa_juridica IS NOT NEW.ind_pessoa_juridica
  OR OLD.nome_contato IS NOT NEW.nome_contato OR OLD.cpf_contato IS NOT NEW.cpf_contato
  OR OLD.fone_fixo_contato IS NOT NEW.fone_fixo_contato
  OR OLD.fone_cel_contato IS NOT NEW.fone_cel_contato OR OLD.email_contato IS NOT NEW.email_contato
  OR OLD.flg_ent_fed_resp IS NOT NEW.flg_ent_fed_resp
  OR OLD.cnpj_ent_fed_resp IS NOT NEW.cnpj_ent_fed_resp
  OR OLD.dta_inicio_obrigacao IS NOT NEW.dta_inicio_obrigacao
  OR OLD.dta_final_obrigacao IS NOT NEW.dta_final_obrigacao
BEGIN
    INSERT INTO vw_log_tabela
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte, 'A',
           NEW.ambiente_reinf, 0;
END;

CREATE TRIGGER trg_contribuinte_log_e AFTER DELETE ON tb_contribuinte
BEGIN
    INSERT INTO vw_log_tabela
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 1000, OLD.id_contribuinte, 'E',
           OLD.ambiente_reinf, 0;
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

-- R-1000: a change here is a change of the tb_contribuinte row it belongs to.
CREATE TRIGGER trg_contrib_softhouse_log_i AFTER INSERT ON tb_contrib_softhouse
BEGIN
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A', r.ambiente_reinf, 1
      FROM tb_contribuinte r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte;
END;

CREATE TRIGGER trg_contrib_softhouse_log_a AFTER UPDATE ON tb_contrib_softhouse
BEGIN
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A', r.ambiente_reinf, 1
      FROM tb_contribuinte r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte;
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A', r.ambiente_reinf, 1
      FROM tb_contribuinte r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte;
END;

CREATE TRIGGER trg_contrib_softhouse_log_e AFTER DELETE ON tb_contrib_softhouse
BEGIN
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A', r.ambiente_reinf, 1
      FROM tb_contribuinte r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte;
END;

-- R-1000: a change here is a change of the tb_contribuinte rows linked to it through
-- tb_contrib_softhouse.
CREATE TRIGGER trg_soft_house_log_a AFTER UPDATE ON tb_soft_house
WHEN OLD.cnpj IS NOT NEW.cnpj OR OLD.razao_social IS NOT NEW.razao_social
  OR OLD.nome_contato IS NOT NEW.nome_contato OR OLD.telefone IS NOT NEW.telefone
  OR OLD.email IS NOT NEW.email
BEGIN
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A', r.ambiente_reinf, 1
      FROM tb_contrib_softhouse v
      JOIN tb_contribuinte r ON r.id_contacloud = v.id_contacloud
         AND r.id_contribuinte = v.id_contribuinte
     WHERE v.id_contacloud = OLD.id_contacloud AND v.id_soft_house = OLD.id_soft_house;
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1000, r.id_contribuinte, 'A', r.ambiente_reinf, 1
      FROM tb_contrib_softhouse v
      JOIN tb_contribuinte r ON r.id_contacloud = v.id_contacloud
         AND r.id_contribuinte = v.id_contribuinte
     WHERE v.id_contacloud = NEW.id_contacloud AND v.id_soft_house = NEW.id_soft_house;
END;

-- R-1070: the register row, one log row per change.
CREATE TRIGGER trg_proc_adm_jud_log_i AFTER INSERT ON tb_proc_adm_jud
BEGIN
    INSERT INTO vw_log_tabela
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud, 'I', NULL, 0;
END;

CREATE TRIGGER trg_proc_adm_jud_log_a AFTER UPDATE ON tb_proc_adm_jud
WHEN OLD.tipo_processo IS NOT NEW.tipo_processo OR OLD.num_processo IS NOT NEW.num_processo
  OR OLD.per_inicial IS NOT NEW.per_inicial OR OLD.per_final IS NOT NEW.per_final
  OR OLD.ind_aut_acao_jud IS NOT NEW.ind_aut_acao_jud
  OR OLD.uf_secao_judiciaria IS NOT NEW.uf_secao_judiciaria
  OR OLD.cod_municipio IS NOT NEW.cod_municipio OR OLD.id_vara IS NOT NEW.id_vara
BEGIN
    INSERT INTO vw_log_tabela
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud, 'A', NULL, 0;
END;

CREATE TRIGGER trg_proc_adm_jud_log_e AFTER DELETE ON tb_proc_adm_jud
BEGIN
    INSERT INTO vw_log_tabela
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 1070, OLD.id_proc_adm_jud, 'E', NULL, 0;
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

-- R-1070: a change here is a change of the tb_proc_adm_jud row it belongs to.
CREATE TRIGGER trg_info_susp_log_i AFTER INSERT ON tb_info_susp
BEGIN
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_proc_adm_jud = NEW.id_proc_adm_jud;
END;

CREATE TRIGGER trg_info_susp_log_a AFTER UPDATE ON tb_info_susp
BEGIN
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_proc_adm_jud = OLD.id_proc_adm_jud;
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_proc_adm_jud = NEW.id_proc_adm_jud;
END;

CREATE TRIGGER trg_info_susp_log_e AFTER DELETE ON tb_info_susp
BEGIN
    INSERT INTO vw_log_tabela
    SELECT r.id_contacloud, r.id_contribuinte, 1070, r.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_proc_adm_jud = OLD.id_proc_adm_jud;
END;

-- R-2010/R-2020: the register row; an update marks the key and period it left and the one it
-- joined.
CREATE TRIGGER trg_docto_fiscal_cab_log_i AFTER INSERT ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte,
           CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, NEW.dta_emissao,
           NEW.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p ON p.id_contacloud = NEW.id_contacloud
         AND p.id_contribuinte = NEW.id_contribuinte AND p.id_participante = NEW.id_participante;
END;

CREATE TRIGGER trg_docto_fiscal_cab_log_a AFTER UPDATE ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte,
           CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, OLD.dta_emissao,
           OLD.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p ON p.id_contacloud = OLD.id_contacloud
         AND p.id_contribuinte = OLD.id_contribuinte AND p.id_participante = OLD.id_participante;
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte,
           CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, NEW.dta_emissao,
           NEW.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p ON p.id_contacloud = NEW.id_contacloud
         AND p.id_contribuinte = NEW.id_contribuinte AND p.id_participante = NEW.id_participante;
END;

CREATE TRIGGER trg_docto_fiscal_cab_log_e AFTER DELETE ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte,
           CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, OLD.dta_emissao,
           OLD.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM (SELECT 1) x
      LEFT JOIN tb_participante p ON p.id_contacloud = OLD.id_contacloud
         AND p.id_contribuinte = OLD.id_contribuinte AND p.id_participante = OLD.id_participante;
END;

-- R-2010/R-2020: a new inscription of a counterpart moves its rows in tb_docto_fiscal_cab to
-- another key.
CREATE TRIGGER trg_participante_log_a AFTER UPDATE ON tb_participante
WHEN OLD.tipo_inscricao IS NOT NEW.tipo_inscricao OR OLD.num_inscricao IS NOT NEW.num_inscricao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, OLD.tipo_inscricao, OLD.num_inscricao
      FROM tb_docto_fiscal_cab r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_participante = OLD.id_participante;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, NEW.tipo_inscricao, NEW.num_inscricao
      FROM tb_docto_fiscal_cab r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_participante = NEW.id_participante;
END;

-- R-2010/R-2020: a change here is a change of the tb_docto_fiscal_cab row it belongs to.
CREATE TRIGGER trg_docto_fiscal_det_log_i AFTER INSERT ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_det_log_a AFTER UPDATE ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_det_log_e AFTER DELETE ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
END;

-- R-2010/R-2020: a change here is a change of the tb_docto_fiscal_cab row it belongs to.
CREATE TRIGGER trg_docto_fiscal_proc_log_i AFTER INSERT ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_a AFTER UPDATE ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_e AFTER DELETE ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE r.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, r.dta_emissao,
           r.id_estabelecimento, p.tipo_inscricao, p.num_inscricao
      FROM tb_docto_fiscal_cab r
      LEFT JOIN tb_participante p ON p.id_contacloud = r.id_contacloud
         AND p.id_contribuinte = r.id_contribuinte AND p.id_participante = r.id_participante
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
END;

-- R-2030/R-2040: the register row; an update marks the key and period it left and the one it
-- joined.
CREATE TRIGGER trg_recurso_det_log_i AFTER INSERT ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento,
           NEW.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab h
     WHERE h.id_contacloud = NEW.id_contacloud AND h.id_contribuinte = NEW.id_contribuinte
       AND h.id_participante = NEW.id_participante AND h.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_a AFTER UPDATE ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento,
           OLD.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab h
     WHERE h.id_contacloud = OLD.id_contacloud AND h.id_contribuinte = OLD.id_contribuinte
       AND h.id_participante = OLD.id_participante AND h.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, NEW.dta_lancamento,
           NEW.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab h
     WHERE h.id_contacloud = NEW.id_contacloud AND h.id_contribuinte = NEW.id_contribuinte
       AND h.id_participante = NEW.id_participante AND h.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_e AFTER DELETE ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, OLD.dta_lancamento,
           OLD.id_estabelecimento, NULL, NULL
      FROM tb_recurso_cab h
     WHERE h.id_contacloud = OLD.id_contacloud AND h.id_contribuinte = OLD.id_contribuinte
       AND h.id_participante = OLD.id_participante AND h.id_recurso = OLD.id_recurso;
END;

-- R-2030/R-2040: the header names the event of its rows in tb_recurso_det.
CREATE TRIGGER trg_recurso_cab_log_a AFTER UPDATE ON tb_recurso_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, r.dta_lancamento,
           r.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE NEW.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, r.dta_lancamento,
           r.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_participante = NEW.id_participante AND r.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_cab_log_e BEFORE DELETE ON tb_recurso_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, r.dta_lancamento,
           r.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso;
END;

-- R-2030/R-2040: a change here is a change of the tb_recurso_det row it belongs to.
CREATE TRIGGER trg_recurso_proc_log_i AFTER INSERT ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, r.dta_lancamento,
           r.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det r
      JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
         AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
         AND h.id_recurso = r.id_recurso
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_participante = NEW.id_participante AND r.id_recurso = NEW.id_recurso
       AND r.dta_lancamento = NEW.dta_lancamento;
END;

CREATE TRIGGER trg_recurso_proc_log_a AFTER UPDATE ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, r.dta_lancamento,
           r.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det r
      JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
         AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
         AND h.id_recurso = r.id_recurso
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso
       AND r.dta_lancamento = OLD.dta_lancamento;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, r.dta_lancamento,
           r.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det r
      JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
         AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
         AND h.id_recurso = r.id_recurso
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_participante = NEW.id_participante AND r.id_recurso = NEW.id_recurso
       AND r.dta_lancamento = NEW.dta_lancamento;
END;

CREATE TRIGGER trg_recurso_proc_log_e AFTER DELETE ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte,
           CASE h.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END, r.dta_lancamento,
           r.id_estabelecimento, NULL, NULL
      FROM tb_recurso_det r
      JOIN tb_recurso_cab h ON h.id_contacloud = r.id_contacloud
         AND h.id_contribuinte = r.id_contribuinte AND h.id_participante = r.id_participante
         AND h.id_recurso = r.id_recurso
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_participante = OLD.id_participante AND r.id_recurso = OLD.id_recurso
       AND r.dta_lancamento = OLD.dta_lancamento;
END;

-- R-2050: the register row; an update marks the key and period it left and the one it joined.
CREATE TRIGGER trg_comer_prod_rural_log_i AFTER INSERT ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data, NEW.id_estabelecimento, NULL,
           NULL;
END;

CREATE TRIGGER trg_comer_prod_rural_log_a AFTER UPDATE ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data, OLD.id_estabelecimento, NULL,
           NULL;
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data, NEW.id_estabelecimento, NULL,
           NULL;
END;

CREATE TRIGGER trg_comer_prod_rural_log_e AFTER DELETE ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data, OLD.id_estabelecimento, NULL,
           NULL;
END;

-- R-2050: a change here is a change of the tb_comer_prod_rural row it belongs to.
CREATE TRIGGER trg_info_comercializacao_log_i AFTER INSERT ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comercializacao_log_a AFTER UPDATE ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comercializacao_log_e AFTER DELETE ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
END;

-- R-2050: a change here is a change of the tb_comer_prod_rural row it belongs to.
CREATE TRIGGER trg_info_comer_processo_log_i AFTER INSERT ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_a AFTER UPDATE ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_e AFTER DELETE ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data, r.id_estabelecimento, NULL, NULL
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
END;

-- R-2060: the register row; an update marks the key and period it left and the one it joined.
CREATE TRIGGER trg_receita_bruta_log_i AFTER INSERT ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento, NEW.id_estabelecimento,
           NULL, NULL;
END;

CREATE TRIGGER trg_receita_bruta_log_a AFTER UPDATE ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento, OLD.id_estabelecimento,
           NULL, NULL;
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento, NEW.id_estabelecimento,
           NULL, NULL;
END;

CREATE TRIGGER trg_receita_bruta_log_e AFTER DELETE ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento, OLD.id_estabelecimento,
           NULL, NULL;
END;

-- R-2060: a change here is a change of the tb_receita_bruta row it belongs to.
CREATE TRIGGER trg_receita_bruta_ajustes_log_i AFTER INSERT ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_a AFTER UPDATE ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_e AFTER DELETE ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
END;

-- R-2060: a change here is a change of the tb_receita_bruta row it belongs to.
CREATE TRIGGER trg_receita_bruta_proc_log_i AFTER INSERT ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_a AFTER UPDATE ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_e AFTER DELETE ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento, r.id_estabelecimento, NULL,
           NULL
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
END;

-- R-3010: the register row; an update marks the key and period it left and the one it joined.
CREATE TRIGGER trg_espetaculo_desportivo_log_i AFTER INSERT ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo, NEW.id_estabelecimento,
           NULL, NULL;
END;

CREATE TRIGGER trg_espetaculo_desportivo_log_a AFTER UPDATE ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo, OLD.id_estabelecimento,
           NULL, NULL;
    INSERT INTO vw_log_periodico
    SELECT NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo, NEW.id_estabelecimento,
           NULL, NULL;
END;

CREATE TRIGGER trg_espetaculo_desportivo_log_e AFTER DELETE ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo, OLD.id_estabelecimento,
           NULL, NULL;
END;

-- R-3010: a change here is a change of the tb_espetaculo_desportivo row it belongs to.
CREATE TRIGGER trg_ingresso_desportivo_log_i AFTER INSERT ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_ingresso_desportivo_log_a AFTER UPDATE ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_ingresso_desportivo_log_e AFTER DELETE ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

-- R-3010: a change here is a change of the tb_espetaculo_desportivo row it belongs to.
CREATE TRIGGER trg_outras_rectas_desp_log_i AFTER INSERT ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_a AFTER UPDATE ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_e AFTER DELETE ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

-- R-3010: a change here is a change of the tb_espetaculo_desportivo row it belongs to.
CREATE TRIGGER trg_espetaculo_desportivo_proc_log_i AFTER INSERT ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_a AFTER UPDATE ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento
       AND r.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_e AFTER DELETE ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 3010, r.dta_espetaculo, r.id_estabelecimento, NULL,
           NULL
      FROM tb_espetaculo_desportivo r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento
       AND r.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

-- A processed receipt is rectified by the later rows of the same key: rows created while an
-- earlier row of their key was on its way were given the receipt known then.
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
