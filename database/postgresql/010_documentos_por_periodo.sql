-- The documents of a contributor's month, taken or provided, are read as a range of emission
-- dates for every periodic event and its totals: without this index each read goes through all
-- of the contributor's documents.
CREATE INDEX ix_docto_fiscal_periodo
    ON tb_docto_fiscal_cab (id_contacloud, id_contribuinte, flg_tomado_prestado, dta_emissao);
