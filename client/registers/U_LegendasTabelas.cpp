/*
 * Holds one caption per register table, keyed by the upper-case table name that the registers set
 * in FNomeTabela. Instalar hands the whole list over in a single DefinirLegendasTabelas call.
 */
#include "U_LegendasTabelas.h"

#include "U_Colunas.h"

namespace {

// Keys are written as the registers' FNomeTabela values, for example TB_INFO_SUSP for the
// suspension entries and TB_INGRESSO_DESPORTIVO for the ticket batches. Each caption is the plural
// name the user sees.
constexpr TLegendaTabela Legendas[] = {
    {"TB_CONTACLOUD", "Contas"},
    {"TB_USUARIO", "Usuários"},
    {"TB_CONTRIBUINTE", "Contribuintes"},
    {"TB_SOFT_HOUSE", "Software House"},
    {"TB_CONTRIB_SOFTHOUSE", "Software House do Contribuinte"},
    {"TB_PROC_ADM_JUD", "Processos Administrativos/Judiciais"},
    {"TB_INFO_SUSP", "Suspensões de Processos"},
    {"TB_PARTICIPANTE", "Participantes"},
    {"TB_PRODUTO_SERVICO", "Produtos e Serviços"},
    {"TB_DOCTO_FISCAL_CAB", "Documentos Fiscais"},
    {"TB_DOCTO_FISCAL_DET", "Itens de Documentos Fiscais"},
    {"TB_DOCTO_FISCAL_PROC", "Processos de Itens de Documentos Fiscais"},
    {"TB_RECURSO_CAB", "Recursos Recebidos e Repassados"},
    {"TB_RECURSO_DET", "Lançamentos de Recursos"},
    {"TB_RECURSO_PROC", "Processos de Recursos"},
    {"TB_COMER_PROD_RURAL", "Comercialização Prod. Rural"},
    {"TB_INFO_COMERCIALIZACAO", "Indicativos de Comercialização"},
    {"TB_INFO_COMER_PROCESSO", "Processos de Comercialização"},
    {"TB_RECEITA_BRUTA", "Receita Bruta"},
    {"TB_RECEITA_BRUTA_AJUSTES", "Ajustes da Receita Bruta"},
    {"TB_RECEITA_BRUTA_PROC", "Processos da Receita Bruta"},
    {"TB_PRACA_DESPORTIVA", "Praças Desportivas"},
    {"TB_CLUBE_DESPORTIVO", "Clubes Desportivos"},
    {"TB_ESPETACULO_DESPORTIVO", "Espetáculos Desportivos"},
    {"TB_ESPETACULO_DESPORTIVO_PROC", "Processos de Espetáculos"},
    {"TB_INGRESSO_DESPORTIVO", "Ingressos de Espetáculos"},
    {"TB_OUTRAS_RECTAS_DESP", "Outras Receitas de Espetáculos"},
    {"TB_LOG_INTEGRACAO", "Transmissão Reinf"},
};

} // namespace

void LegendasTabelas::Instalar() {
    // Passes the whole constexpr array in one call.
    DefinirLegendasTabelas(Legendas);
}
