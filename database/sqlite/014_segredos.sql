-- A revoked access key keeps no wrap of the account's data key: whoever held it must not open
-- the key from a copy of the database. One rule for every path that revokes.
UPDATE tb_acesso_conta SET chave_dados = NULL WHERE dta_revogacao IS NOT NULL;

CREATE TRIGGER tg_acesso_revogado_inclusao AFTER INSERT ON tb_acesso_conta
WHEN NEW.dta_revogacao IS NOT NULL AND NEW.chave_dados IS NOT NULL
BEGIN
    UPDATE tb_acesso_conta SET chave_dados = NULL WHERE id_acesso_conta = NEW.id_acesso_conta;
END;

CREATE TRIGGER tg_acesso_revogado_alteracao AFTER UPDATE ON tb_acesso_conta
WHEN NEW.dta_revogacao IS NOT NULL AND NEW.chave_dados IS NOT NULL
BEGIN
    UPDATE tb_acesso_conta SET chave_dados = NULL WHERE id_acesso_conta = NEW.id_acesso_conta;
END;
