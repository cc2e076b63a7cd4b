-- Access keys: what lets a user's computer pass the account step without the account's
-- password. Only the SHA-256 digest of a key is kept; a revoked key never opens the account.

CREATE SEQUENCE seq_acesso_conta;

CREATE TABLE tb_acesso_conta (
    id_acesso_conta INTEGER     NOT NULL PRIMARY KEY,
    id_contacloud   INTEGER     NOT NULL,
    id_usuario      INTEGER     NOT NULL,
    chave_sha256    VARCHAR(64) NOT NULL,
    dta_criacao     TIMESTAMP   NOT NULL,
    dta_revogacao   TIMESTAMP,
    CONSTRAINT "AK_ACESSO_CONTA_1" UNIQUE (chave_sha256),
    FOREIGN KEY (id_contacloud, id_usuario)
        REFERENCES tb_usuario (id_contacloud, id_usuario) ON DELETE CASCADE
);

CREATE INDEX ix_acesso_conta_usuario ON tb_acesso_conta (id_contacloud, id_usuario);
