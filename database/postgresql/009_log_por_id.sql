-- A log row is named by its account and id_log alone wherever the contributor is not at hand
-- (an event's register data, the outcome of a send or query): without this index every such
-- lookup reads all of the account's log rows.
CREATE INDEX ix_log_integracao_id_log ON tb_log_integracao (id_contacloud, id_log);
