-- prc_desvincula_processo as version 1 made it, but for gross revenue: its suspended total
-- leaves out the links of indicator 92, as the rural sales' totals and the windows do. SQLite
-- runs the statements of this body (client/framework/U_DesvinculaProcesso).

-- After the validity of a process changes, the register rows of the contributor dated outside
-- the new period lose their link to it (their link rows are deleted) and the totals that sum
-- those links are recomputed, as the windows would after deleting the links by hand. Dates are
-- compared by month, the unit of a process's validity. Without p_id_proc_adm_jud (the call
-- with four arguments) every process of the contributor is considered.
CREATE OR REPLACE FUNCTION prc_desvincula_processo(p_id_contacloud integer, p_id_contribuinte integer,
                                        p_per_inicial date, p_per_final date,
                                        p_id_proc_adm_jud integer DEFAULT NULL)
RETURNS void LANGUAGE plpgsql SET search_path FROM CURRENT AS $$
DECLARE
    v_ini text := to_char(p_per_inicial, 'YYYY-MM');
    v_fim text := coalesce(to_char(p_per_final, 'YYYY-MM'), '9999-12');
BEGIN
    -- Each family: first the totals of the rows that lose a link, summed over the links that
    -- stay, then the links themselves. Zero is written '0.00', which both engines store as the
    -- amount 0.00.

    -- Fiscal documents: the item's not-withheld values.
    UPDATE tb_docto_fiscal_det AS d
       SET vlr_n_ret_princ = coalesce((SELECT sum(p.vlr_retencao) FROM tb_docto_fiscal_proc p
                               WHERE p.id_contacloud = d.id_contacloud AND p.id_contribuinte = d.id_contribuinte
                                 AND p.id_docto_fiscal_cab = d.id_docto_fiscal_cab
                                 AND p.id_docto_fiscal_det = d.id_docto_fiscal_det
                                 AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00'),
           vlr_n_ret_adic = coalesce((SELECT sum(p.vlr_adicional) FROM tb_docto_fiscal_proc p
                               WHERE p.id_contacloud = d.id_contacloud AND p.id_contribuinte = d.id_contribuinte
                                 AND p.id_docto_fiscal_cab = d.id_docto_fiscal_cab
                                 AND p.id_docto_fiscal_det = d.id_docto_fiscal_det
                                 AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00')
     WHERE d.id_contacloud = p_id_contacloud AND d.id_contribuinte = p_id_contribuinte
       AND EXISTS (SELECT 1 FROM tb_docto_fiscal_cab c
                    WHERE c.id_contacloud = d.id_contacloud AND c.id_contribuinte = d.id_contribuinte
                      AND c.id_docto_fiscal_cab = d.id_docto_fiscal_cab
                      AND (to_char(c.dta_emissao, 'YYYY-MM') < v_ini OR to_char(c.dta_emissao, 'YYYY-MM') > v_fim))
       AND EXISTS (SELECT 1 FROM tb_docto_fiscal_proc p
                    WHERE p.id_contacloud = d.id_contacloud AND p.id_contribuinte = d.id_contribuinte
                      AND p.id_docto_fiscal_cab = d.id_docto_fiscal_cab
                      AND p.id_docto_fiscal_det = d.id_docto_fiscal_det
                      AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud));
    DELETE FROM tb_docto_fiscal_proc AS p
     WHERE p.id_contacloud = p_id_contacloud AND p.id_contribuinte = p_id_contribuinte
       AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud)
       AND EXISTS (SELECT 1 FROM tb_docto_fiscal_cab c
                    WHERE c.id_contacloud = p.id_contacloud AND c.id_contribuinte = p.id_contribuinte
                      AND c.id_docto_fiscal_cab = p.id_docto_fiscal_cab
                      AND (to_char(c.dta_emissao, 'YYYY-MM') < v_ini OR to_char(c.dta_emissao, 'YYYY-MM') > v_fim));

    -- Resources: the entry's not-withheld value, then the header's total of it.
    UPDATE tb_recurso_det AS d
       SET vlr_naoretido = coalesce((SELECT sum(p.vlr_retencao) FROM tb_recurso_proc p
                             WHERE p.id_contacloud = d.id_contacloud AND p.id_contribuinte = d.id_contribuinte
                               AND p.id_participante = d.id_participante AND p.id_recurso = d.id_recurso
                               AND p.dta_lancamento = d.dta_lancamento
                               AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00')
     WHERE d.id_contacloud = p_id_contacloud AND d.id_contribuinte = p_id_contribuinte
       AND (to_char(d.dta_lancamento, 'YYYY-MM') < v_ini OR to_char(d.dta_lancamento, 'YYYY-MM') > v_fim)
       AND EXISTS (SELECT 1 FROM tb_recurso_proc p
                    WHERE p.id_contacloud = d.id_contacloud AND p.id_contribuinte = d.id_contribuinte
                      AND p.id_participante = d.id_participante AND p.id_recurso = d.id_recurso
                      AND p.dta_lancamento = d.dta_lancamento
                      AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud));
    UPDATE tb_recurso_cab AS c
       SET vlr_tot_nret = coalesce((SELECT sum(d.vlr_naoretido) FROM tb_recurso_det d
                            WHERE d.id_contacloud = c.id_contacloud AND d.id_contribuinte = c.id_contribuinte
                              AND d.id_participante = c.id_participante AND d.id_recurso = c.id_recurso), '0.00')
     WHERE c.id_contacloud = p_id_contacloud AND c.id_contribuinte = p_id_contribuinte
       AND EXISTS (SELECT 1 FROM tb_recurso_proc p
                    WHERE p.id_contacloud = c.id_contacloud AND p.id_contribuinte = c.id_contribuinte
                      AND p.id_participante = c.id_participante AND p.id_recurso = c.id_recurso
                      AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud)
                      AND (to_char(p.dta_lancamento, 'YYYY-MM') < v_ini OR to_char(p.dta_lancamento, 'YYYY-MM') > v_fim));
    DELETE FROM tb_recurso_proc AS p
     WHERE p.id_contacloud = p_id_contacloud AND p.id_contribuinte = p_id_contribuinte
       AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud)
       AND (to_char(p.dta_lancamento, 'YYYY-MM') < v_ini OR to_char(p.dta_lancamento, 'YYYY-MM') > v_fim);

    -- Rural sales: suspended totals over the sale's links that stay (indicator 92 suspends
    -- nothing, as in the sale window; see also TInfoSuspensao::SuspendeExigibilidade).
    UPDATE tb_comer_prod_rural AS r
       SET vlr_contrib_prev_susp = coalesce((SELECT sum(p.vlr_cp_susp) FROM tb_info_comer_processo p
                                    JOIN tb_info_susp i ON i.id_contacloud = p.id_contacloud
                                     AND i.id_contribuinte = p.id_contribuinte AND i.id_proc_adm_jud = p.id_proc_adm_jud
                                     AND i.id_info_susp = p.id_info_susp AND coalesce(i.cod_ind_suspensao, '') <> '92'
                                   WHERE p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte
                                     AND p.id_estabelecimento = r.id_estabelecimento
                                     AND p.id_comer_prod_rural = r.id_comer_prod_rural
                                     AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00'),
           vlr_contrib_prev_gilrat_susp = coalesce((SELECT sum(p.vlr_rat_susp) FROM tb_info_comer_processo p
                                    JOIN tb_info_susp i ON i.id_contacloud = p.id_contacloud
                                     AND i.id_contribuinte = p.id_contribuinte AND i.id_proc_adm_jud = p.id_proc_adm_jud
                                     AND i.id_info_susp = p.id_info_susp AND coalesce(i.cod_ind_suspensao, '') <> '92'
                                   WHERE p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte
                                     AND p.id_estabelecimento = r.id_estabelecimento
                                     AND p.id_comer_prod_rural = r.id_comer_prod_rural
                                     AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00'),
           vlr_contrib_senar_susp = coalesce((SELECT sum(p.vlr_senar_susp) FROM tb_info_comer_processo p
                                    JOIN tb_info_susp i ON i.id_contacloud = p.id_contacloud
                                     AND i.id_contribuinte = p.id_contribuinte AND i.id_proc_adm_jud = p.id_proc_adm_jud
                                     AND i.id_info_susp = p.id_info_susp AND coalesce(i.cod_ind_suspensao, '') <> '92'
                                   WHERE p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte
                                     AND p.id_estabelecimento = r.id_estabelecimento
                                     AND p.id_comer_prod_rural = r.id_comer_prod_rural
                                     AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00')
     WHERE r.id_contacloud = p_id_contacloud AND r.id_contribuinte = p_id_contribuinte
       AND (to_char(r.data, 'YYYY-MM') < v_ini OR to_char(r.data, 'YYYY-MM') > v_fim)
       AND EXISTS (SELECT 1 FROM tb_info_comer_processo p
                    WHERE p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte
                      AND p.id_estabelecimento = r.id_estabelecimento AND p.id_comer_prod_rural = r.id_comer_prod_rural
                      AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud));
    DELETE FROM tb_info_comer_processo AS p
     WHERE p.id_contacloud = p_id_contacloud AND p.id_contribuinte = p_id_contribuinte
       AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud)
       AND EXISTS (SELECT 1 FROM tb_comer_prod_rural r
                    WHERE r.id_contacloud = p.id_contacloud AND r.id_contribuinte = p.id_contribuinte
                      AND r.id_estabelecimento = p.id_estabelecimento AND r.id_comer_prod_rural = p.id_comer_prod_rural
                      AND (to_char(r.data, 'YYYY-MM') < v_ini OR to_char(r.data, 'YYYY-MM') > v_fim));

    -- Sports shows.
    UPDATE tb_espetaculo_desportivo AS e
       SET vlr_cp_susp_total = coalesce((SELECT sum(p.vlr_cp_susp) FROM tb_espetaculo_desportivo_proc p
                                 WHERE p.id_contacloud = e.id_contacloud AND p.id_contribuinte = e.id_contribuinte
                                   AND p.id_estabelecimento = e.id_estabelecimento
                                   AND p.id_espetaculo_desportivo = e.id_espetaculo_desportivo
                                   AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00')
     WHERE e.id_contacloud = p_id_contacloud AND e.id_contribuinte = p_id_contribuinte
       AND (to_char(e.dta_espetaculo, 'YYYY-MM') < v_ini OR to_char(e.dta_espetaculo, 'YYYY-MM') > v_fim)
       AND EXISTS (SELECT 1 FROM tb_espetaculo_desportivo_proc p
                    WHERE p.id_contacloud = e.id_contacloud AND p.id_contribuinte = e.id_contribuinte
                      AND p.id_estabelecimento = e.id_estabelecimento
                      AND p.id_espetaculo_desportivo = e.id_espetaculo_desportivo
                      AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud));
    DELETE FROM tb_espetaculo_desportivo_proc AS p
     WHERE p.id_contacloud = p_id_contacloud AND p.id_contribuinte = p_id_contribuinte
       AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud)
       AND EXISTS (SELECT 1 FROM tb_espetaculo_desportivo e
                    WHERE e.id_contacloud = p.id_contacloud AND e.id_contribuinte = p.id_contribuinte
                      AND e.id_estabelecimento = p.id_estabelecimento
                      AND e.id_espetaculo_desportivo = p.id_espetaculo_desportivo
                      AND (to_char(e.dta_espetaculo, 'YYYY-MM') < v_ini OR to_char(e.dta_espetaculo, 'YYYY-MM') > v_fim));

    -- Gross revenue: suspended total over the links that stay (indicator 92 suspends nothing,
    -- as in the window; see also TInfoSuspensao::SuspendeExigibilidade).
    UPDATE tb_receita_bruta AS r
       SET vlr_receita_susp = coalesce((SELECT sum(p.vlr_retencao) FROM tb_receita_bruta_proc p
                                JOIN tb_info_susp i ON i.id_contacloud = p.id_contacloud
                                 AND i.id_contribuinte = p.id_contribuinte AND i.id_proc_adm_jud = p.id_proc_adm_jud
                                 AND i.id_info_susp = p.id_info_susp AND coalesce(i.cod_ind_suspensao, '') <> '92'
                                WHERE p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte
                                  AND p.id_receita_bruta = r.id_receita_bruta
                                  AND p.id_proc_adm_jud <> p_id_proc_adm_jud), '0.00')
     WHERE r.id_contacloud = p_id_contacloud AND r.id_contribuinte = p_id_contribuinte
       AND (to_char(r.dta_lancamento, 'YYYY-MM') < v_ini OR to_char(r.dta_lancamento, 'YYYY-MM') > v_fim)
       AND EXISTS (SELECT 1 FROM tb_receita_bruta_proc p
                    WHERE p.id_contacloud = r.id_contacloud AND p.id_contribuinte = r.id_contribuinte
                      AND p.id_receita_bruta = r.id_receita_bruta
                      AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud));
    DELETE FROM tb_receita_bruta_proc AS p
     WHERE p.id_contacloud = p_id_contacloud AND p.id_contribuinte = p_id_contribuinte
       AND p.id_proc_adm_jud = coalesce(p_id_proc_adm_jud, p.id_proc_adm_jud)
       AND EXISTS (SELECT 1 FROM tb_receita_bruta r
                    WHERE r.id_contacloud = p.id_contacloud AND r.id_contribuinte = p.id_contribuinte
                      AND r.id_receita_bruta = p.id_receita_bruta
                      AND (to_char(r.dta_lancamento, 'YYYY-MM') < v_ini OR to_char(r.dta_lancamento, 'YYYY-MM') > v_fim));
END
$$;
