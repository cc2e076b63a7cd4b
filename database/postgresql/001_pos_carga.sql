-- Kind of each CPRB code (Tabela 09): codes with an NCM are products; the retail-trade group
-- (0010xxxx) is revenue from sales; the remaining codes without NCM are services.
UPDATE tb_codigo_atividade
   SET tipo = CASE WHEN ncm IS NOT NULL AND ncm <> '' THEN 'P'
                   WHEN cod_atividade LIKE '0010%' THEN 'R'
                   ELSE 'S' END;
