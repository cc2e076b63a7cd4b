-- Secrets every workstation of an account can read, and slow password hashes.
-- The account's data key is kept only wrapped: under the account password here, under each
-- access key in tb_acesso_conta. (SQLite keeps the longer password hashes in the same columns.)

ALTER TABLE tb_contacloud ADD COLUMN chave_dados_senha VARCHAR(200);
ALTER TABLE tb_acesso_conta ADD COLUMN chave_dados VARCHAR(200);

-- Failed logins per login (tipo 'C' the account step, 'U' the user step of an account), so
-- that the wait holds across workstations. dta_ultima_falha is the server's UTC moment as ISO
-- text.
CREATE TABLE tb_falha_login (
    tipo             VARCHAR(1)   NOT NULL,
    id_contacloud    INTEGER      NOT NULL,
    login            VARCHAR(100) NOT NULL,
    tentativas       INTEGER      NOT NULL,
    dta_ultima_falha VARCHAR(20)  NOT NULL,
    PRIMARY KEY (tipo, id_contacloud, login)
);
