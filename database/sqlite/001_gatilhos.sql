-- Triggers: the pending rows of tb_log_integracao that the transmission reads, the reserved
-- software house of every new account, the account constraints' message and the moment of an
-- event-log row. database/README.md tells which table feeds which event.
--
-- SQLite has no procedures, so the two rules live once each in the INSTEAD OF triggers of the
-- views vw_log_tabela and vw_log_periodico; every table trigger just inserts into one of them.
-- varelo_id_usuario() is registered by the client on its connection.

-- One row per change of a table event (R-1000, R-1070). A change of a child row (software-house
-- link, suspension) is an alteration of its parent (so_sem_pendente = 1), and adds nothing
-- while the parent already has a row waiting to be sent: that row reads the register data when
-- it goes out.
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

-- One pending row per periodic event type and period (the month; for R-3010 the day), given
-- any date of it. A change while the period's row is still pending adds nothing. Otherwise the
-- new row rectifies the period's last processed receipt in the same environment, when there is
-- one. R-2030/R-2040 read their month from dta_alteracao, so those rows carry the period's
-- first day there.
CREATE VIEW vw_log_periodico AS
SELECT id_contacloud, id_contribuinte, tipo_id_registro, dta_apuracao_doc AS dta_referencia
  FROM tb_log_integracao WHERE 0;

CREATE TRIGGER trg_log_periodico INSTEAD OF INSERT ON vw_log_periodico
WHEN NEW.tipo_id_registro IS NOT NULL AND date(NEW.dta_referencia) IS NOT NULL
 AND NOT EXISTS (
     SELECT 1 FROM tb_log_integracao l
      WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
        AND l.tipo_id_registro = NEW.tipo_id_registro
        AND l.dta_apuracao_doc = CASE WHEN NEW.tipo_id_registro = 3010 THEN date(NEW.dta_referencia)
                                      ELSE date(NEW.dta_referencia, 'start of month') END
        AND l.flg_status = 'PENDENTE')
BEGIN
    UPDATE tb_sequencia SET valor = valor + 1 WHERE nome = 'SEQ_LOG_INTEGRACAO';
    INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, id_registro, tipo_id_registro,
                                   tipo_alteracao, dta_alteracao, dta_apuracao_doc, ambiente_reinf,
                                   flg_status, id_usuario, num_recibo_anterior)
    SELECT NEW.id_contacloud, NEW.id_contribuinte,
           (SELECT valor FROM tb_sequencia WHERE nome = 'SEQ_LOG_INTEGRACAO'),
           0, NEW.tipo_id_registro,
           CASE WHEN x.recibo IS NULL THEN 'I' ELSE 'A' END,
           CASE WHEN NEW.tipo_id_registro IN (2030, 2040) THEN x.periodo || ' 00:00:00'
                ELSE datetime('now', 'localtime') END,
           x.periodo, x.ambiente, 'PENDENTE', varelo_id_usuario(), x.recibo
      FROM (SELECT p.periodo, c.ambiente_reinf AS ambiente,
                   (SELECT l.num_recibo FROM tb_log_integracao l
                     WHERE l.id_contacloud = NEW.id_contacloud AND l.id_contribuinte = NEW.id_contribuinte
                       AND l.tipo_id_registro = NEW.tipo_id_registro AND l.dta_apuracao_doc = p.periodo
                       AND l.flg_status = 'PROCESSADO' AND coalesce(trim(l.num_recibo), '') <> ''
                       AND l.ambiente_reinf IS c.ambiente_reinf
                     ORDER BY l.id_log DESC LIMIT 1) AS recibo
              FROM (SELECT CASE WHEN NEW.tipo_id_registro = 3010 THEN date(NEW.dta_referencia)
                                ELSE date(NEW.dta_referencia, 'start of month') END AS periodo) p
              LEFT JOIN tb_contribuinte c
                ON c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte) x;
END;

-- Accounts --------------------------------------------------------------------------------

-- SQLite does not name a violated UNIQUE constraint in its message; these checks word the
-- violation the way the account window looks for it: "...(AK_CONTACLOUD_1) violated".
CREATE TRIGGER trg_contacloud_unicos_i BEFORE INSERT ON tb_contacloud
BEGIN
    SELECT RAISE(ABORT, 'unique constraint (AK_CONTACLOUD_1) violated')
     WHERE NEW.email_contacloud IS NOT NULL
       AND EXISTS (SELECT 1 FROM tb_contacloud c WHERE c.email_contacloud = NEW.email_contacloud);
    SELECT RAISE(ABORT, 'unique constraint (AK_CONTACLOUD_2) violated')
     WHERE NEW.cpf_contacloud IS NOT NULL
       AND EXISTS (SELECT 1 FROM tb_contacloud c WHERE c.cpf_contacloud = NEW.cpf_contacloud);
END;

CREATE TRIGGER trg_contacloud_unicos_a BEFORE UPDATE OF email_contacloud, cpf_contacloud ON tb_contacloud
BEGIN
    SELECT RAISE(ABORT, 'unique constraint (AK_CONTACLOUD_1) violated')
     WHERE NEW.email_contacloud IS NOT NULL
       AND EXISTS (SELECT 1 FROM tb_contacloud c WHERE c.email_contacloud = NEW.email_contacloud
                      AND c.id_contacloud <> OLD.id_contacloud);
    SELECT RAISE(ABORT, 'unique constraint (AK_CONTACLOUD_2) violated')
     WHERE NEW.cpf_contacloud IS NOT NULL
       AND EXISTS (SELECT 1 FROM tb_contacloud c WHERE c.cpf_contacloud = NEW.cpf_contacloud
                      AND c.id_contacloud <> OLD.id_contacloud);
END;

CREATE TRIGGER trg_contacloud_soft_house AFTER INSERT ON tb_contacloud
BEGIN
    INSERT INTO tb_soft_house (id_contacloud, id_soft_house, cnpj, razao_social, nome_contato, telefone, email)
    SELECT NEW.id_contacloud, 1, r.cnpj, r.razao_social, r.nome_contato, r.telefone, r.email
      FROM tb_soft_house_reservada r;
END;

-- R-1000 ----------------------------------------------------------------------------------

CREATE TRIGGER trg_contribuinte_log_i AFTER INSERT ON tb_contribuinte
BEGIN
    INSERT INTO vw_log_tabela VALUES (NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte, 'I', NEW.ambiente_reinf, 0);
END;

-- Only the columns R-1000 carries count as an alteration: choosing a certificate or renaming
-- the contributor sends nothing.
CREATE TRIGGER trg_contribuinte_log_a AFTER UPDATE ON tb_contribuinte
WHEN OLD.tipo_inscricao IS NOT NEW.tipo_inscricao OR OLD.num_inscricao IS NOT NEW.num_inscricao
  OR OLD.classif_trib IS NOT NEW.classif_trib OR OLD.ind_obrg_escrit IS NOT NEW.ind_obrg_escrit
  OR OLD.ind_deso_folha IS NOT NEW.ind_deso_folha OR OLD.ind_acordo_isen_multa IS NOT NEW.ind_acordo_isen_multa
  OR OLD.ind_pessoa_juridica IS NOT NEW.ind_pessoa_juridica OR OLD.nome_contato IS NOT NEW.nome_contato
  OR OLD.cpf_contato IS NOT NEW.cpf_contato OR OLD.fone_fixo_contato IS NOT NEW.fone_fixo_contato
  OR OLD.fone_cel_contato IS NOT NEW.fone_cel_contato OR OLD.email_contato IS NOT NEW.email_contato
  OR OLD.flg_ent_fed_resp IS NOT NEW.flg_ent_fed_resp OR OLD.cnpj_ent_fed_resp IS NOT NEW.cnpj_ent_fed_resp
  OR OLD.dta_inicio_obrigacao IS NOT NEW.dta_inicio_obrigacao
  OR OLD.dta_final_obrigacao IS NOT NEW.dta_final_obrigacao
BEGIN
    INSERT INTO vw_log_tabela VALUES (NEW.id_contacloud, NEW.id_contribuinte, 1000, NEW.id_contribuinte, 'A', NEW.ambiente_reinf, 0);
END;

CREATE TRIGGER trg_contribuinte_log_e AFTER DELETE ON tb_contribuinte
BEGIN
    INSERT INTO vw_log_tabela VALUES (OLD.id_contacloud, OLD.id_contribuinte, 1000, OLD.id_contribuinte, 'E', OLD.ambiente_reinf, 0);
END;

-- A link whose contributor is gone (deleted with it) changes nothing left to send.
CREATE TRIGGER trg_contrib_softhouse_log_i AFTER INSERT ON tb_contrib_softhouse
BEGIN
    INSERT INTO vw_log_tabela
    SELECT c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', c.ambiente_reinf, 1
      FROM tb_contribuinte c WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte;
END;

CREATE TRIGGER trg_contrib_softhouse_log_a AFTER UPDATE ON tb_contrib_softhouse
BEGIN
    INSERT INTO vw_log_tabela
    SELECT c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', c.ambiente_reinf, 1
      FROM tb_contribuinte c WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte;
    INSERT INTO vw_log_tabela
    SELECT c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', c.ambiente_reinf, 1
      FROM tb_contribuinte c WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte;
END;

CREATE TRIGGER trg_contrib_softhouse_log_e AFTER DELETE ON tb_contrib_softhouse
BEGIN
    INSERT INTO vw_log_tabela
    SELECT c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', c.ambiente_reinf, 1
      FROM tb_contribuinte c WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte;
END;

-- R-1000 carries the linked software houses' data.
CREATE TRIGGER trg_soft_house_log_a AFTER UPDATE ON tb_soft_house
WHEN OLD.cnpj IS NOT NEW.cnpj OR OLD.razao_social IS NOT NEW.razao_social
  OR OLD.nome_contato IS NOT NEW.nome_contato OR OLD.telefone IS NOT NEW.telefone OR OLD.email IS NOT NEW.email
BEGIN
    INSERT INTO vw_log_tabela
    SELECT c.id_contacloud, c.id_contribuinte, 1000, c.id_contribuinte, 'A', c.ambiente_reinf, 1
      FROM tb_contrib_softhouse l
      JOIN tb_contribuinte c ON c.id_contacloud = l.id_contacloud AND c.id_contribuinte = l.id_contribuinte
     WHERE l.id_contacloud = NEW.id_contacloud AND l.id_soft_house = NEW.id_soft_house;
END;

-- R-1070 ----------------------------------------------------------------------------------

CREATE TRIGGER trg_proc_adm_jud_log_i AFTER INSERT ON tb_proc_adm_jud
BEGIN
    INSERT INTO vw_log_tabela VALUES (NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud, 'I', NULL, 0);
END;

CREATE TRIGGER trg_proc_adm_jud_log_a AFTER UPDATE ON tb_proc_adm_jud
WHEN OLD.tipo_processo IS NOT NEW.tipo_processo OR OLD.num_processo IS NOT NEW.num_processo
  OR OLD.per_inicial IS NOT NEW.per_inicial OR OLD.per_final IS NOT NEW.per_final
  OR OLD.ind_aut_acao_jud IS NOT NEW.ind_aut_acao_jud OR OLD.uf_secao_judiciaria IS NOT NEW.uf_secao_judiciaria
  OR OLD.cod_municipio IS NOT NEW.cod_municipio OR OLD.id_vara IS NOT NEW.id_vara
BEGIN
    INSERT INTO vw_log_tabela VALUES (NEW.id_contacloud, NEW.id_contribuinte, 1070, NEW.id_proc_adm_jud, 'A', NULL, 0);
END;

CREATE TRIGGER trg_proc_adm_jud_log_e AFTER DELETE ON tb_proc_adm_jud
BEGIN
    INSERT INTO vw_log_tabela VALUES (OLD.id_contacloud, OLD.id_contribuinte, 1070, OLD.id_proc_adm_jud, 'E', NULL, 0);
END;

CREATE TRIGGER trg_info_susp_log_i AFTER INSERT ON tb_info_susp
BEGIN
    INSERT INTO vw_log_tabela
    SELECT p.id_contacloud, p.id_contribuinte, 1070, p.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud p WHERE p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
       AND p.id_proc_adm_jud = NEW.id_proc_adm_jud;
END;

CREATE TRIGGER trg_info_susp_log_a AFTER UPDATE ON tb_info_susp
BEGIN
    INSERT INTO vw_log_tabela
    SELECT p.id_contacloud, p.id_contribuinte, 1070, p.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud p WHERE p.id_contacloud = OLD.id_contacloud AND p.id_contribuinte = OLD.id_contribuinte
       AND p.id_proc_adm_jud = OLD.id_proc_adm_jud;
    INSERT INTO vw_log_tabela
    SELECT p.id_contacloud, p.id_contribuinte, 1070, p.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud p WHERE p.id_contacloud = NEW.id_contacloud AND p.id_contribuinte = NEW.id_contribuinte
       AND p.id_proc_adm_jud = NEW.id_proc_adm_jud;
END;

CREATE TRIGGER trg_info_susp_log_e AFTER DELETE ON tb_info_susp
BEGIN
    INSERT INTO vw_log_tabela
    SELECT p.id_contacloud, p.id_contribuinte, 1070, p.id_proc_adm_jud, 'A', NULL, 1
      FROM tb_proc_adm_jud p WHERE p.id_contacloud = OLD.id_contacloud AND p.id_contribuinte = OLD.id_contribuinte
       AND p.id_proc_adm_jud = OLD.id_proc_adm_jud;
END;

-- R-2010 / R-2020: fiscal documents by month of issue ------------------------------------

-- An update marks the old period too: the document may have left it.
CREATE TRIGGER trg_docto_fiscal_cab_log_i AFTER INSERT ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte,
            CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, NEW.dta_emissao);
END;

CREATE TRIGGER trg_docto_fiscal_cab_log_a AFTER UPDATE ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte,
            CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, OLD.dta_emissao);
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte,
            CASE NEW.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, NEW.dta_emissao);
END;

CREATE TRIGGER trg_docto_fiscal_cab_log_e AFTER DELETE ON tb_docto_fiscal_cab
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte,
            CASE OLD.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, OLD.dta_emissao);
END;

-- Items and their process links count in their document's period.
CREATE TRIGGER trg_docto_fiscal_det_log_i AFTER INSERT ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_det_log_a AFTER UPDATE ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_det_log_e AFTER DELETE ON tb_docto_fiscal_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_i AFTER INSERT ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_a AFTER UPDATE ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_docto_fiscal_cab = NEW.id_docto_fiscal_cab;
END;

CREATE TRIGGER trg_docto_fiscal_proc_log_e AFTER DELETE ON tb_docto_fiscal_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte,
           CASE c.flg_tomado_prestado WHEN 'T' THEN 2010 WHEN 'P' THEN 2020 END, c.dta_emissao
      FROM tb_docto_fiscal_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_docto_fiscal_cab = OLD.id_docto_fiscal_cab;
END;

-- R-2030 / R-2040: resources by month of the entry ---------------------------------------

-- The header has no date: its changes count in the months of its entries. Deleting it is
-- seen before the entries go (they may go by cascade, after the header is gone).
CREATE TRIGGER trg_recurso_cab_log_a AFTER UPDATE ON tb_recurso_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT d.id_contacloud, d.id_contribuinte, CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           d.dta_lancamento
      FROM tb_recurso_det d
     WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
       AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT d.id_contacloud, d.id_contribuinte, CASE NEW.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           d.dta_lancamento
      FROM tb_recurso_det d
     WHERE d.id_contacloud = NEW.id_contacloud AND d.id_contribuinte = NEW.id_contribuinte
       AND d.id_participante = NEW.id_participante AND d.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_cab_log_e BEFORE DELETE ON tb_recurso_cab
BEGIN
    INSERT INTO vw_log_periodico
    SELECT d.id_contacloud, d.id_contribuinte, CASE OLD.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           d.dta_lancamento
      FROM tb_recurso_det d
     WHERE d.id_contacloud = OLD.id_contacloud AND d.id_contribuinte = OLD.id_contribuinte
       AND d.id_participante = OLD.id_participante AND d.id_recurso = OLD.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_i AFTER INSERT ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           NEW.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_a AFTER UPDATE ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           OLD.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           NEW.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_det_log_e AFTER DELETE ON tb_recurso_det
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           OLD.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
END;

CREATE TRIGGER trg_recurso_proc_log_i AFTER INSERT ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           NEW.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_proc_log_a AFTER UPDATE ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           OLD.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           NEW.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = NEW.id_contacloud AND c.id_contribuinte = NEW.id_contribuinte
       AND c.id_participante = NEW.id_participante AND c.id_recurso = NEW.id_recurso;
END;

CREATE TRIGGER trg_recurso_proc_log_e AFTER DELETE ON tb_recurso_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT c.id_contacloud, c.id_contribuinte, CASE c.flg_tprecurso WHEN 1 THEN 2030 WHEN 2 THEN 2040 END,
           OLD.dta_lancamento
      FROM tb_recurso_cab c
     WHERE c.id_contacloud = OLD.id_contacloud AND c.id_contribuinte = OLD.id_contribuinte
       AND c.id_participante = OLD.id_participante AND c.id_recurso = OLD.id_recurso;
END;

-- R-2050: rural sales by month of the sale ------------------------------------------------

CREATE TRIGGER trg_comer_prod_rural_log_i AFTER INSERT ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data);
END;

CREATE TRIGGER trg_comer_prod_rural_log_a AFTER UPDATE ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data);
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2050, NEW.data);
END;

CREATE TRIGGER trg_comer_prod_rural_log_e AFTER DELETE ON tb_comer_prod_rural
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2050, OLD.data);
END;

CREATE TRIGGER trg_info_comercializacao_log_i AFTER INSERT ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comercializacao_log_a AFTER UPDATE ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comercializacao_log_e AFTER DELETE ON tb_info_comercializacao
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_i AFTER INSERT ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_a AFTER UPDATE ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_estabelecimento = NEW.id_estabelecimento AND r.id_comer_prod_rural = NEW.id_comer_prod_rural;
END;

CREATE TRIGGER trg_info_comer_processo_log_e AFTER DELETE ON tb_info_comer_processo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2050, r.data
      FROM tb_comer_prod_rural r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_estabelecimento = OLD.id_estabelecimento AND r.id_comer_prod_rural = OLD.id_comer_prod_rural;
END;

-- R-2060: gross revenue by month of the entry --------------------------------------------

CREATE TRIGGER trg_receita_bruta_log_i AFTER INSERT ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento);
END;

CREATE TRIGGER trg_receita_bruta_log_a AFTER UPDATE ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento);
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 2060, NEW.dta_lancamento);
END;

CREATE TRIGGER trg_receita_bruta_log_e AFTER DELETE ON tb_receita_bruta
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 2060, OLD.dta_lancamento);
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_i AFTER INSERT ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_a AFTER UPDATE ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_ajustes_log_e AFTER DELETE ON tb_receita_bruta_ajustes
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_i AFTER INSERT ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_a AFTER UPDATE ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = NEW.id_contacloud AND r.id_contribuinte = NEW.id_contribuinte
       AND r.id_receita_bruta = NEW.id_receita_bruta;
END;

CREATE TRIGGER trg_receita_bruta_proc_log_e AFTER DELETE ON tb_receita_bruta_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT r.id_contacloud, r.id_contribuinte, 2060, r.dta_lancamento
      FROM tb_receita_bruta r
     WHERE r.id_contacloud = OLD.id_contacloud AND r.id_contribuinte = OLD.id_contribuinte
       AND r.id_receita_bruta = OLD.id_receita_bruta;
END;

-- R-3010: sports shows by day -------------------------------------------------------------

CREATE TRIGGER trg_espetaculo_desportivo_log_i AFTER INSERT ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo);
END;

CREATE TRIGGER trg_espetaculo_desportivo_log_a AFTER UPDATE ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo);
    INSERT INTO vw_log_periodico
    VALUES (NEW.id_contacloud, NEW.id_contribuinte, 3010, NEW.dta_espetaculo);
END;

CREATE TRIGGER trg_espetaculo_desportivo_log_e AFTER DELETE ON tb_espetaculo_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    VALUES (OLD.id_contacloud, OLD.id_contribuinte, 3010, OLD.dta_espetaculo);
END;

CREATE TRIGGER trg_ingresso_desportivo_log_i AFTER INSERT ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_ingresso_desportivo_log_a AFTER UPDATE ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_ingresso_desportivo_log_e AFTER DELETE ON tb_ingresso_desportivo
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_i AFTER INSERT ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_a AFTER UPDATE ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_outras_rectas_desp_log_e AFTER DELETE ON tb_outras_rectas_desp
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_i AFTER INSERT ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_a AFTER UPDATE ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = NEW.id_contacloud AND e.id_contribuinte = NEW.id_contribuinte
       AND e.id_estabelecimento = NEW.id_estabelecimento
       AND e.id_espetaculo_desportivo = NEW.id_espetaculo_desportivo;
END;

CREATE TRIGGER trg_espetaculo_desportivo_proc_log_e AFTER DELETE ON tb_espetaculo_desportivo_proc
BEGIN
    INSERT INTO vw_log_periodico
    SELECT e.id_contacloud, e.id_contribuinte, 3010, e.dta_espetaculo
      FROM tb_espetaculo_desportivo e
     WHERE e.id_contacloud = OLD.id_contacloud AND e.id_contribuinte = OLD.id_contribuinte
       AND e.id_estabelecimento = OLD.id_estabelecimento
       AND e.id_espetaculo_desportivo = OLD.id_espetaculo_desportivo;
END;

-- Integration log -------------------------------------------------------------------------

-- Rows of a period created while an earlier row of it was on its way were given the receipt
-- known then; once that earlier row is processed they must rectify its receipt instead.
CREATE TRIGGER trg_log_integracao_processado AFTER UPDATE OF flg_status ON tb_log_integracao
WHEN NEW.flg_status = 'PROCESSADO' AND OLD.flg_status IS NOT 'PROCESSADO'
 AND NEW.tipo_id_registro IN (2010, 2020, 2030, 2040, 2050, 2060, 3010)
 AND coalesce(trim(NEW.num_recibo), '') <> ''
BEGIN
    UPDATE tb_log_integracao
       SET num_recibo_anterior = NEW.num_recibo, tipo_alteracao = 'A'
     WHERE id_contacloud = NEW.id_contacloud AND id_contribuinte = NEW.id_contribuinte
       AND tipo_id_registro = NEW.tipo_id_registro AND dta_apuracao_doc = NEW.dta_apuracao_doc
       AND ambiente_reinf IS NEW.ambiente_reinf
       AND id_log > NEW.id_log AND flg_status = 'PENDENTE'
       AND (coalesce(trim(num_recibo_anterior), '') = '' OR num_recibo_anterior IS NEW.num_recibo_anterior);
END;

-- The database, not the client, says when an event-log row was written.
CREATE TRIGGER trg_log_eventos_dta_operacao AFTER INSERT ON tb_log_integracao_eventos
BEGIN
    UPDATE tb_log_integracao_eventos SET dta_operacao = datetime('now', 'localtime')
     WHERE id_contacloud = NEW.id_contacloud AND id_contribuinte = NEW.id_contribuinte
       AND id_log = NEW.id_log AND id_log_integracao_eventos = NEW.id_log_integracao_eventos;
END;
