-- Varelo schema, version 1 (PostgreSQL).
-- Names are unquoted, so the server keeps them in lower case; only the two account
-- constraints are quoted, because the account window finds them by name in the error text.

CREATE TABLE tb_versao_schema (
    versao        INTEGER      NOT NULL PRIMARY KEY,
    descricao     VARCHAR(200),
    dta_aplicacao TIMESTAMP    NOT NULL DEFAULT LOCALTIMESTAMP
);

-- "FROM DUAL" keeps working in the few statements that need no table.
CREATE VIEW dual AS SELECT CAST('X' AS VARCHAR(1)) AS dummy;

-- Sequences. Software house 1 of every account is the reserved one, so drawn numbers start at 2.
CREATE SEQUENCE seq_contacloud;
CREATE SEQUENCE seq_usuario;
CREATE SEQUENCE seq_contribuinte;
CREATE SEQUENCE seq_softhouse START WITH 2;
CREATE SEQUENCE seq_proc_adm_jud;
CREATE SEQUENCE seq_info_susp;
CREATE SEQUENCE seq_participante;
CREATE SEQUENCE seq_produto_servico;
CREATE SEQUENCE seq_docto_fiscal_cab;
CREATE SEQUENCE seq_docto_fiscal_det;
CREATE SEQUENCE seq_recurso_cab;
CREATE SEQUENCE seq_comer_prod_rural;
CREATE SEQUENCE seq_info_comercializacao;
CREATE SEQUENCE seq_info_comer_processo;
CREATE SEQUENCE seq_praca_desportiva;
CREATE SEQUENCE seq_clube_desportivo;
CREATE SEQUENCE seq_espetaculo_desportivo;
CREATE SEQUENCE seq_ingresso_desportivo;
CREATE SEQUENCE seq_outras_rectas_desp;
CREATE SEQUENCE seq_espetaculo_desportivo_proc;
CREATE SEQUENCE seq_receita_bruta;
CREATE SEQUENCE seq_log_integracao;
CREATE SEQUENCE seq_log_integracao_eventos;

-- Accounts, users, versions ---------------------------------------------------------------

CREATE TABLE tb_contacloud (
    id_contacloud      INTEGER      NOT NULL PRIMARY KEY,
    nome_contacloud    VARCHAR(100),
    email_contacloud   VARCHAR(100),
    senha_contacloud   VARCHAR(32),
    cpf_contacloud     VARCHAR(11),
    empresa_contacloud VARCHAR(100),
    cargo_contacloud   VARCHAR(100),
    flg_aceite_termo   VARCHAR(1)   DEFAULT 'N',
    flg_ativo          VARCHAR(1)   DEFAULT 'S',
    CONSTRAINT "AK_CONTACLOUD_1" UNIQUE (email_contacloud),
    CONSTRAINT "AK_CONTACLOUD_2" UNIQUE (cpf_contacloud)
);

CREATE TABLE tb_usuario (
    id_contacloud     INTEGER      NOT NULL REFERENCES tb_contacloud (id_contacloud),
    id_usuario        INTEGER      NOT NULL,
    nome_usuario      VARCHAR(100),
    email_usuario     VARCHAR(100),
    senha_usuario     VARCHAR(32),
    cpf_usuario       VARCHAR(11),
    fone_usuario      VARCHAR(13),
    flg_ativo         VARCHAR(1)   DEFAULT 'S',
    flg_is_admin      VARCHAR(1)   DEFAULT 'N',
    flg_cadcontrib    VARCHAR(1)   DEFAULT 'N',
    flg_evtfechamento VARCHAR(1)   DEFAULT 'N',
    flg_evtreabertura VARCHAR(1)   DEFAULT 'N',
    flg_evtexcluir    VARCHAR(1)   DEFAULT 'N',
    PRIMARY KEY (id_contacloud, id_usuario)
);

CREATE TABLE tb_versao_cloud (
    numero_versao        VARCHAR(40) NOT NULL PRIMARY KEY,
    flg_bloqueia_acesso  VARCHAR(1)  DEFAULT 'N',
    flg_ativo            VARCHAR(1)  DEFAULT 'S',
    data_vigencia_versao DATE
);

-- EFD-Reinf code tables and reference data ------------------------------------------------

CREATE TABLE tb_tabela8 (codigo VARCHAR(2) NOT NULL PRIMARY KEY, descricao VARCHAR(300));
CREATE TABLE tb_tabela6 (cod_tipo_servico VARCHAR(9) NOT NULL PRIMARY KEY, des_tipo_servico VARCHAR(200));
CREATE TABLE tb_codigo_atividade (
    cod_atividade VARCHAR(8)    NOT NULL PRIMARY KEY,
    tipo          VARCHAR(1),
    descricao     VARCHAR(1000),
    ncm           VARCHAR(200)
);
CREATE TABLE tb_tipo_inscricao (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(100));
CREATE TABLE tb_tipo_escrituracao_cont (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_desoneracao_folha (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_acordo_isen_multa (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_situacao_pj (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_ind_obra (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_ind_cprb (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_ind_suspensao (codigo VARCHAR(2) NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_tipo_processo (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(100));
CREATE TABLE tb_ind_aut_judicial (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_tipo_produto_servico (codigo VARCHAR(1) NOT NULL PRIMARY KEY, descricao VARCHAR(100));
CREATE TABLE tb_tipo_tomad_prest (codigo VARCHAR(1) NOT NULL PRIMARY KEY, descricao VARCHAR(100));
CREATE TABLE tb_tipo_repasse (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_ind_comercializacao (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_tipo_ajuste (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(200));
CREATE TABLE tb_cod_ajuste (codigo INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(400));
CREATE TABLE tb_tipo_competicao_desportiva (
    id_tipo_competicao_desportiva  INTEGER NOT NULL PRIMARY KEY,
    des_tipo_competicao_desportiva VARCHAR(100)
);
CREATE TABLE tb_categ_evento_desportivo (
    id_categ_evento_desportivo  INTEGER NOT NULL PRIMARY KEY,
    des_categ_evento_desportivo VARCHAR(100)
);
CREATE TABLE tb_tipo_ingresso_desportivo (
    id_tipo_ingresso_desportivo  INTEGER NOT NULL PRIMARY KEY,
    des_tipo_ingresso_desportivo VARCHAR(100)
);
CREATE TABLE tb_tipo_outras_receitas (
    id_tipo_outras_receitas  INTEGER NOT NULL PRIMARY KEY,
    des_tipo_outras_receitas VARCHAR(100)
);
CREATE TABLE tb_ambientereinf (id_ambiente INTEGER NOT NULL PRIMARY KEY, descricao VARCHAR(100));
CREATE TABLE tb_tipo_certificado (id_certificado VARCHAR(2) NOT NULL PRIMARY KEY, descricao VARCHAR(100));

CREATE TABLE tb_uf (
    cod_uf_ibge  INTEGER       NOT NULL PRIMARY KEY,
    cod_uf       VARCHAR(2),
    nom_uf       VARCHAR(60),
    qtd_area_km2 NUMERIC(12,3),
    cod_uf_gia   VARCHAR(10)
);
CREATE TABLE tb_municipio (
    cod_municipio     VARCHAR(7)   NOT NULL PRIMARY KEY,
    des_municipio     VARCHAR(100),
    dta_municipio     DATE,
    cod_municipio_gia VARCHAR(10)
);

-- The row copied into every new account as its software house 1.
CREATE TABLE tb_soft_house_reservada (
    id_soft_house_reservada INTEGER      NOT NULL PRIMARY KEY CHECK (id_soft_house_reservada = 1),
    cnpj                    VARCHAR(14)  NOT NULL,
    razao_social            VARCHAR(115) NOT NULL,
    nome_contato            VARCHAR(70),
    telefone                VARCHAR(13),
    email                   VARCHAR(60)
);
INSERT INTO tb_soft_house_reservada (id_soft_house_reservada, cnpj, razao_social, nome_contato, telefone, email)
VALUES (1, '31415926000171', 'TARNELL TECNOLOGIA LTDA', 'SUPORTE TARNELL', '1130000000', 'suporte@tarnell.com.br');

-- Contributor, software houses, processes -------------------------------------------------

CREATE TABLE tb_contribuinte (
    id_contacloud         INTEGER       NOT NULL REFERENCES tb_contacloud (id_contacloud),
    id_contribuinte       INTEGER       NOT NULL,
    tipo_inscricao        INTEGER,
    num_inscricao         VARCHAR(14),
    nome_contribuinte     VARCHAR(200),
    classif_trib          VARCHAR(2),
    ind_obrg_escrit       INTEGER,
    ind_deso_folha        INTEGER,
    ind_acordo_isen_multa INTEGER,
    ind_pessoa_juridica   INTEGER,
    ind_obra              INTEGER,
    ind_cprb              INTEGER,
    nome_contato          VARCHAR(70),
    cpf_contato           VARCHAR(11),
    fone_fixo_contato     VARCHAR(13),
    fone_cel_contato      VARCHAR(13),
    email_contato         VARCHAR(60),
    flg_ent_fed_resp      VARCHAR(1),
    cnpj_ent_fed_resp     VARCHAR(14),
    chave_certificado     VARCHAR(1000),
    cnpj_certificado      VARCHAR(14),
    razao_certificado     VARCHAR(200),
    validade_certificado  VARCHAR(50),
    tipo_certificado      VARCHAR(2),
    pin_certificado       VARCHAR(1000),
    senha_certificado     VARCHAR(1000),
    ambiente_reinf        INTEGER,
    dta_inicio_obrigacao  DATE,
    dta_final_obrigacao   DATE,
    PRIMARY KEY (id_contacloud, id_contribuinte)
);

CREATE TABLE tb_soft_house (
    id_contacloud INTEGER      NOT NULL REFERENCES tb_contacloud (id_contacloud),
    id_soft_house INTEGER      NOT NULL,
    cnpj          VARCHAR(14),
    razao_social  VARCHAR(115),
    nome_contato  VARCHAR(70),
    telefone      VARCHAR(13),
    email         VARCHAR(60),
    PRIMARY KEY (id_contacloud, id_soft_house)
);

CREATE TABLE tb_contrib_softhouse (
    id_contacloud   INTEGER NOT NULL,
    id_contribuinte INTEGER NOT NULL,
    id_soft_house   INTEGER NOT NULL,
    PRIMARY KEY (id_contacloud, id_contribuinte, id_soft_house),
    FOREIGN KEY (id_contacloud, id_contribuinte)
        REFERENCES tb_contribuinte (id_contacloud, id_contribuinte) ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_soft_house) REFERENCES tb_soft_house (id_contacloud, id_soft_house)
);

CREATE TABLE tb_proc_adm_jud (
    id_contacloud       INTEGER      NOT NULL,
    id_contribuinte     INTEGER      NOT NULL,
    id_proc_adm_jud     INTEGER      NOT NULL,
    desc_proc_adm_jud   VARCHAR(200),
    tipo_processo       INTEGER,
    num_processo        VARCHAR(21),
    per_inicial         DATE,
    per_final           DATE,
    ind_aut_acao_jud    INTEGER,
    uf_secao_judiciaria INTEGER,
    cod_municipio       VARCHAR(7),
    id_vara             VARCHAR(10),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_proc_adm_jud),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte)
);

CREATE TABLE tb_info_susp (
    id_contacloud     INTEGER    NOT NULL,
    id_contribuinte   INTEGER    NOT NULL,
    id_proc_adm_jud   INTEGER    NOT NULL,
    id_info_susp      INTEGER    NOT NULL,
    cod_ind_suspensao VARCHAR(2),
    dta_decisao       DATE,
    cod_ind_deposito  VARCHAR(1) DEFAULT 'N',
    PRIMARY KEY (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_proc_adm_jud)
        REFERENCES tb_proc_adm_jud (id_contacloud, id_contribuinte, id_proc_adm_jud) ON DELETE CASCADE
);

-- Participants and products ---------------------------------------------------------------

CREATE TABLE tb_participante (
    id_contacloud     INTEGER      NOT NULL,
    id_contribuinte   INTEGER      NOT NULL,
    id_participante   INTEGER      NOT NULL,
    tipo_inscricao    INTEGER,
    num_inscricao     VARCHAR(14),
    nome_participante VARCHAR(200),
    ind_obra          INTEGER,
    PRIMARY KEY (id_contacloud, id_contribuinte, id_participante),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte)
);

CREATE TABLE tb_produto_servico (
    id_contacloud       INTEGER      NOT NULL,
    id_contribuinte     INTEGER      NOT NULL,
    id_produto_servico  INTEGER      NOT NULL,
    des_produto_servico VARCHAR(200),
    tipo                VARCHAR(1),
    cod_atividade       VARCHAR(8),
    perc_aliq           NUMERIC(7,4),
    cod_tipo_servico    VARCHAR(9),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_produto_servico),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte)
);

-- Fiscal documents (R-2010, R-2020) -------------------------------------------------------

CREATE TABLE tb_docto_fiscal_cab (
    id_contacloud       INTEGER       NOT NULL,
    id_contribuinte     INTEGER       NOT NULL,
    id_docto_fiscal_cab INTEGER       NOT NULL,
    id_estabelecimento  INTEGER,
    id_participante     INTEGER,
    num_docto_fiscal    VARCHAR(15),
    serie               VARCHAR(5),
    dta_emissao         DATE,
    vlr_bruto           NUMERIC(14,2),
    obs                 VARCHAR(4000),
    flg_tomado_prestado VARCHAR(1),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_docto_fiscal_cab),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte),
    FOREIGN KEY (id_contacloud, id_estabelecimento) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_participante)
        REFERENCES tb_participante (id_contacloud, id_contribuinte, id_participante)
);

CREATE TABLE tb_docto_fiscal_det (
    id_contacloud       INTEGER       NOT NULL,
    id_contribuinte     INTEGER       NOT NULL,
    id_docto_fiscal_cab INTEGER       NOT NULL,
    id_docto_fiscal_det INTEGER       NOT NULL,
    id_produto_servico  INTEGER,
    vlr_item            NUMERIC(14,2),
    vlr_retencao        NUMERIC(14,2),
    vlr_ret_sub         NUMERIC(14,2),
    vlr_n_ret_princ     NUMERIC(14,2),
    vlr_serv_15         NUMERIC(14,2),
    vlr_serv_20         NUMERIC(14,2),
    vlr_serv_25         NUMERIC(14,2),
    vlr_adicional       NUMERIC(14,2),
    vlr_n_ret_adic      NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_docto_fiscal_cab, id_docto_fiscal_det),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_docto_fiscal_cab)
        REFERENCES tb_docto_fiscal_cab (id_contacloud, id_contribuinte, id_docto_fiscal_cab) ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_contribuinte, id_produto_servico)
        REFERENCES tb_produto_servico (id_contacloud, id_contribuinte, id_produto_servico)
);

CREATE TABLE tb_docto_fiscal_proc (
    id_contacloud       INTEGER       NOT NULL,
    id_contribuinte     INTEGER       NOT NULL,
    id_docto_fiscal_cab INTEGER       NOT NULL,
    id_docto_fiscal_det INTEGER       NOT NULL,
    id_proc_adm_jud     INTEGER       NOT NULL,
    id_info_susp        INTEGER       NOT NULL,
    vlr_retencao        NUMERIC(14,2),
    vlr_adicional       NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_docto_fiscal_cab, id_docto_fiscal_det,
                 id_proc_adm_jud, id_info_susp),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_docto_fiscal_cab, id_docto_fiscal_det)
        REFERENCES tb_docto_fiscal_det (id_contacloud, id_contribuinte, id_docto_fiscal_cab, id_docto_fiscal_det)
        ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
        REFERENCES tb_info_susp (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
);

-- Resources of sports associations (R-2030, R-2040) ---------------------------------------

CREATE TABLE tb_recurso_cab (
    id_contacloud    INTEGER       NOT NULL,
    id_contribuinte  INTEGER       NOT NULL,
    id_participante  INTEGER       NOT NULL,
    id_recurso       INTEGER       NOT NULL,
    flg_tprecurso    INTEGER       DEFAULT 1,
    num_insc_recurso VARCHAR(14),
    num_contrato     VARCHAR(50),
    des_contrato     VARCHAR(200),
    vlr_tot_bruto    NUMERIC(14,2),
    vlr_tot_ret      NUMERIC(14,2),
    vlr_tot_nret     NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_participante, id_recurso),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_participante)
        REFERENCES tb_participante (id_contacloud, id_contribuinte, id_participante)
);

CREATE TABLE tb_recurso_det (
    id_contacloud      INTEGER       NOT NULL,
    id_contribuinte    INTEGER       NOT NULL,
    id_participante    INTEGER       NOT NULL,
    id_recurso         INTEGER       NOT NULL,
    dta_lancamento     DATE          NOT NULL,
    id_estabelecimento INTEGER,
    cod_tprepasse      INTEGER,
    des_recurso        VARCHAR(200),
    alq_contrprevid    NUMERIC(7,4),
    vlr_bruto          NUMERIC(14,2),
    vlr_retapurado     NUMERIC(14,2),
    vlr_naoretido      NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_participante, id_recurso, dta_lancamento),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_participante, id_recurso)
        REFERENCES tb_recurso_cab (id_contacloud, id_contribuinte, id_participante, id_recurso) ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_estabelecimento) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte)
);

CREATE TABLE tb_recurso_proc (
    id_contacloud   INTEGER       NOT NULL,
    id_contribuinte INTEGER       NOT NULL,
    id_participante INTEGER       NOT NULL,
    id_recurso      INTEGER       NOT NULL,
    dta_lancamento  DATE          NOT NULL,
    id_proc_adm_jud INTEGER       NOT NULL,
    id_info_susp    INTEGER       NOT NULL,
    vlr_retencao    NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_participante, id_recurso, dta_lancamento,
                 id_proc_adm_jud, id_info_susp),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_participante, id_recurso, dta_lancamento)
        REFERENCES tb_recurso_det (id_contacloud, id_contribuinte, id_participante, id_recurso, dta_lancamento)
        ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
        REFERENCES tb_info_susp (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
);

-- Rural production sales (R-2050) ---------------------------------------------------------

CREATE TABLE tb_comer_prod_rural (
    id_contacloud                INTEGER       NOT NULL,
    id_contribuinte              INTEGER       NOT NULL,
    id_estabelecimento           INTEGER       NOT NULL,
    id_comer_prod_rural          INTEGER       NOT NULL,
    id_participante              INTEGER,
    data                         DATE,
    vlr_rec_bruta_total          NUMERIC(14,2),
    vlr_contrib_prev_apur        NUMERIC(14,2),
    vlr_contrib_prev_gilrat      NUMERIC(14,2),
    vlr_contrib_senar            NUMERIC(14,2),
    vlr_contrib_prev_susp        NUMERIC(14,2),
    vlr_contrib_prev_gilrat_susp NUMERIC(14,2),
    vlr_contrib_senar_susp       NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_comer_prod_rural),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte),
    FOREIGN KEY (id_contacloud, id_estabelecimento) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_participante)
        REFERENCES tb_participante (id_contacloud, id_contribuinte, id_participante)
);

CREATE TABLE tb_info_comercializacao (
    id_contacloud           INTEGER       NOT NULL,
    id_contribuinte         INTEGER       NOT NULL,
    id_estabelecimento      INTEGER       NOT NULL,
    id_comer_prod_rural     INTEGER       NOT NULL,
    id_info_comercializacao INTEGER       NOT NULL,
    ind_comercializacao     INTEGER,
    vlr_rec_bruta           NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_comer_prod_rural,
                 id_info_comercializacao),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_comer_prod_rural)
        REFERENCES tb_comer_prod_rural (id_contacloud, id_contribuinte, id_estabelecimento, id_comer_prod_rural)
        ON DELETE CASCADE
);

CREATE TABLE tb_info_comer_processo (
    id_contacloud           INTEGER       NOT NULL,
    id_contribuinte         INTEGER       NOT NULL,
    id_estabelecimento      INTEGER       NOT NULL,
    id_comer_prod_rural     INTEGER       NOT NULL,
    id_info_comercializacao INTEGER       NOT NULL,
    id_info_comer_processo  INTEGER       NOT NULL,
    id_proc_adm_jud         INTEGER,
    id_info_susp            INTEGER,
    vlr_cp_susp             NUMERIC(14,2),
    vlr_rat_susp            NUMERIC(14,2),
    vlr_senar_susp          NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_comer_prod_rural,
                 id_info_comercializacao, id_info_comer_processo),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_comer_prod_rural, id_info_comercializacao)
        REFERENCES tb_info_comercializacao (id_contacloud, id_contribuinte, id_estabelecimento,
                                            id_comer_prod_rural, id_info_comercializacao) ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
        REFERENCES tb_info_susp (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
);

-- Sports shows (R-3010) -------------------------------------------------------------------

CREATE TABLE tb_praca_desportiva (
    id_contacloud        INTEGER      NOT NULL,
    id_contribuinte      INTEGER      NOT NULL,
    id_praca_desportiva  INTEGER      NOT NULL,
    des_praca_desportiva VARCHAR(115),
    cod_uf               INTEGER,
    cod_municipio        VARCHAR(7),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_praca_desportiva),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte)
);

CREATE TABLE tb_clube_desportivo (
    id_contacloud         INTEGER      NOT NULL,
    id_contribuinte       INTEGER      NOT NULL,
    id_clube_desportivo   INTEGER      NOT NULL,
    des_clube_desportivo  VARCHAR(115),
    cnpj_clube_desportivo VARCHAR(14),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_clube_desportivo),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte)
);

CREATE TABLE tb_espetaculo_desportivo (
    id_contacloud                 INTEGER       NOT NULL,
    id_contribuinte               INTEGER       NOT NULL,
    id_estabelecimento            INTEGER       NOT NULL,
    id_espetaculo_desportivo      INTEGER       NOT NULL,
    des_espetaculo_desportivo     VARCHAR(200),
    mod_espetaculo_desportivo     VARCHAR(100),
    id_tipo_competicao_desportiva INTEGER,
    id_categ_evento_desportivo    INTEGER,
    id_clube_desportivo_mandante  INTEGER,
    id_clube_desportivo_visitante INTEGER,
    id_praca_desportiva           INTEGER,
    dta_espetaculo                DATE,
    num_boletim                   VARCHAR(4),
    vlr_dest_mandante             NUMERIC(14,2),
    vlr_dest_visitante            NUMERIC(14,2),
    vlr_tot_ingresso_ven          NUMERIC(14,2),
    vlr_tot_ingresso_dev          NUMERIC(14,2),
    vlr_tot_outras_rectas         NUMERIC(14,2),
    vlr_receita_total             NUMERIC(14,2),
    vlr_cp                        NUMERIC(14,2),
    vlr_ret_parc                  NUMERIC(14,2),
    vlr_cp_susp_total             NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_espetaculo_desportivo),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte),
    FOREIGN KEY (id_contacloud, id_estabelecimento) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_clube_desportivo_mandante)
        REFERENCES tb_clube_desportivo (id_contacloud, id_contribuinte, id_clube_desportivo),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_clube_desportivo_visitante)
        REFERENCES tb_clube_desportivo (id_contacloud, id_contribuinte, id_clube_desportivo),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_praca_desportiva)
        REFERENCES tb_praca_desportiva (id_contacloud, id_contribuinte, id_praca_desportiva)
);

CREATE TABLE tb_ingresso_desportivo (
    id_contacloud                INTEGER       NOT NULL,
    id_contribuinte              INTEGER       NOT NULL,
    id_estabelecimento           INTEGER       NOT NULL,
    id_espetaculo_desportivo     INTEGER       NOT NULL,
    id_ingresso_desportivo       INTEGER       NOT NULL,
    des_ingresso_desportivo      VARCHAR(100),
    id_tipo_ingresso_desportivo  INTEGER,
    qtd_ingresso                 INTEGER,
    qtd_vendida                  INTEGER,
    qtd_devolvida                INTEGER,
    vlr_ingresso_individual      NUMERIC(14,2),
    qtd_nao_pagante              INTEGER,
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_espetaculo_desportivo,
                 id_ingresso_desportivo),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_espetaculo_desportivo)
        REFERENCES tb_espetaculo_desportivo (id_contacloud, id_contribuinte, id_estabelecimento,
                                             id_espetaculo_desportivo) ON DELETE CASCADE
);

CREATE TABLE tb_outras_rectas_desp (
    id_contacloud            INTEGER       NOT NULL,
    id_contribuinte          INTEGER       NOT NULL,
    id_estabelecimento       INTEGER       NOT NULL,
    id_espetaculo_desportivo INTEGER       NOT NULL,
    id_outras_rectas_desp    INTEGER       NOT NULL,
    id_tipo_outras_receitas  INTEGER,
    des_outras_rectas_desp   VARCHAR(100),
    vlr_outras_rectas_desp   NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_espetaculo_desportivo,
                 id_outras_rectas_desp),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_espetaculo_desportivo)
        REFERENCES tb_espetaculo_desportivo (id_contacloud, id_contribuinte, id_estabelecimento,
                                             id_espetaculo_desportivo) ON DELETE CASCADE
);

CREATE TABLE tb_espetaculo_desportivo_proc (
    id_contacloud                 INTEGER       NOT NULL,
    id_contribuinte               INTEGER       NOT NULL,
    id_estabelecimento            INTEGER       NOT NULL,
    id_espetaculo_desportivo      INTEGER       NOT NULL,
    id_espetaculo_desportivo_proc INTEGER       NOT NULL,
    id_proc_adm_jud               INTEGER,
    id_info_susp                  INTEGER,
    vlr_cp_susp                   NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_espetaculo_desportivo,
                 id_espetaculo_desportivo_proc),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_espetaculo_desportivo)
        REFERENCES tb_espetaculo_desportivo (id_contacloud, id_contribuinte, id_estabelecimento,
                                             id_espetaculo_desportivo) ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
        REFERENCES tb_info_susp (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
);

-- Gross revenue (R-2060) ------------------------------------------------------------------

CREATE TABLE tb_receita_bruta (
    id_contacloud          INTEGER       NOT NULL,
    id_contribuinte        INTEGER       NOT NULL,
    id_receita_bruta       INTEGER       NOT NULL,
    id_estabelecimento     INTEGER,
    dta_lancamento         DATE,
    cod_ativ_economica     VARCHAR(8),
    vlr_receita_bruta_ativ NUMERIC(14,2),
    vlr_receita_adic       NUMERIC(14,2),
    vlr_receita_excl       NUMERIC(14,2),
    vlr_bcreceita_bruta    NUMERIC(14,2),
    vlr_receita_susp       NUMERIC(14,2),
    vlr_receita_bruta      NUMERIC(14,2),
    vlr_receita_apurada    NUMERIC(14,2),
    alq_contrprevid        NUMERIC(7,4),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_receita_bruta),
    FOREIGN KEY (id_contacloud, id_contribuinte) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte),
    FOREIGN KEY (id_contacloud, id_estabelecimento) REFERENCES tb_contribuinte (id_contacloud, id_contribuinte)
);

CREATE TABLE tb_receita_bruta_ajustes (
    id_contacloud    INTEGER       NOT NULL,
    id_contribuinte  INTEGER       NOT NULL,
    id_receita_bruta INTEGER       NOT NULL,
    cod_tpajuste     INTEGER       NOT NULL,
    cod_ajuste       INTEGER       NOT NULL,
    dta_ajuste       DATE,
    des_ajuste       VARCHAR(200),
    vlr_ajuste       NUMERIC(14,2),
    cod_ind_susp     VARCHAR(2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_receita_bruta, cod_tpajuste, cod_ajuste),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_receita_bruta)
        REFERENCES tb_receita_bruta (id_contacloud, id_contribuinte, id_receita_bruta) ON DELETE CASCADE
);

CREATE TABLE tb_receita_bruta_proc (
    id_contacloud      INTEGER       NOT NULL,
    id_contribuinte    INTEGER       NOT NULL,
    id_estabelecimento INTEGER       NOT NULL,
    id_receita_bruta   INTEGER       NOT NULL,
    id_proc_adm_jud    INTEGER       NOT NULL,
    id_info_susp       INTEGER       NOT NULL,
    vlr_retencao       NUMERIC(14,2),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_estabelecimento, id_receita_bruta,
                 id_proc_adm_jud, id_info_susp),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_receita_bruta)
        REFERENCES tb_receita_bruta (id_contacloud, id_contribuinte, id_receita_bruta) ON DELETE CASCADE,
    FOREIGN KEY (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
        REFERENCES tb_info_susp (id_contacloud, id_contribuinte, id_proc_adm_jud, id_info_susp)
);

-- Integration log -------------------------------------------------------------------------

CREATE TABLE tb_log_integracao (
    id_contacloud             INTEGER      NOT NULL,
    id_contribuinte           INTEGER      NOT NULL,
    id_log                    INTEGER      NOT NULL,
    id_registro               INTEGER,
    tipo_id_registro          INTEGER,
    tipo_alteracao            VARCHAR(1),
    dta_alteracao             TIMESTAMP    DEFAULT LOCALTIMESTAMP,
    dta_apuracao_doc          DATE,
    ambiente_reinf            INTEGER,
    flg_status                VARCHAR(20),
    flg_status_log            VARCHAR(4000),
    id_lote_envio             VARCHAR(100),
    mensagem_envio            VARCHAR(4000),
    data_envio                DATE,
    num_protocolo             VARCHAR(100),
    num_recibo                VARCHAR(100),
    id_evento                 VARCHAR(100),
    num_recibo_anterior       VARCHAR(100),
    id_usuario                INTEGER,
    tipo_id_registro_exclusao INTEGER,
    flg_r2010                 VARCHAR(1),
    flg_r2020                 VARCHAR(1),
    flg_r2030                 VARCHAR(1),
    flg_r2040                 VARCHAR(1),
    flg_r2050                 VARCHAR(1),
    flg_r2060                 VARCHAR(1),
    PRIMARY KEY (id_contacloud, id_contribuinte, id_log)
);
CREATE INDEX ix_log_integracao_periodo
    ON tb_log_integracao (id_contacloud, id_contribuinte, tipo_id_registro, dta_apuracao_doc);
CREATE INDEX ix_log_integracao_registro
    ON tb_log_integracao (id_contacloud, id_contribuinte, tipo_id_registro, id_registro);

CREATE TABLE tb_log_integracao_eventos (
    id_contacloud             INTEGER       NOT NULL,
    id_contribuinte           INTEGER       NOT NULL,
    id_log                    INTEGER       NOT NULL,
    id_log_integracao_eventos INTEGER       NOT NULL,
    id_lote                   VARCHAR(100),
    id_evento                 VARCHAR(100),
    num_recibo                VARCHAR(100),
    cod_status                VARCHAR(100),
    flg_status                VARCHAR(20),
    ocorrencias               TEXT,
    dta_operacao              TIMESTAMP     NOT NULL DEFAULT LOCALTIMESTAMP,
    PRIMARY KEY (id_contacloud, id_contribuinte, id_log, id_log_integracao_eventos),
    FOREIGN KEY (id_contacloud, id_contribuinte, id_log)
        REFERENCES tb_log_integracao (id_contacloud, id_contribuinte, id_log)
);
