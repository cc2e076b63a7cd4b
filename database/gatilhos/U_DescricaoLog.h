#pragma once

// Which register changes write rows of tb_log_integracao: the one description from which
// gerar-gatilhos writes both engines' log triggers (database/README.md, "The integration log").
// Every table named here has id_contacloud and id_contribuinte, the account and the owner of
// its rows; column lists are names separated by spaces; joins are by columns of the same name.

#include <string_view>

namespace DescricaoLog {

// The schema version whose scripts the generator writes. A change of the description after that
// version shipped goes out as a new version: raise this, regenerate, list the new files.
inline constexpr int Versao = 11;

enum class TPeriodo {
    Nenhum, // a table event: one row per change, I, A or E
    Mes,    // one pending row per key and month
    Dia,    // one pending row per key and day
};

struct TEvento {
    int Numero = 0;
    std::string_view Registro{}; // the table whose rows are the event's register data
    TPeriodo Periodo = TPeriodo::Nenhum;
    bool Contraparte = false;        // the key holds the counterpart's inscription
    bool AlteracaoNoPeriodo = false; // dta_alteracao carries the period's first day
    // Events sharing a register table: the value of this column (of the register row, or of
    // its header when it has one) says which event a row feeds.
    std::string_view Escolha{};
    std::string_view Valor{};
};

struct TRegistro {
    std::string_view Tabela{};
    // Table events: id_registro, the environment column (empty: the contributor's), the columns
    // the event carries (an update of any other sends nothing) and what the "E" row keeps of
    // the deleted row ("column:log_column").
    std::string_view Id{};
    std::string_view Ambiente{};
    std::string_view Carrega{};
    std::string_view Exclusao{};
    // Periodic events: the date whose month (or day) is the period, the establishment of the
    // key; a header that names the event; a counterpart whose inscription is part of the key.
    std::string_view Data{};
    std::string_view Estabelecimento{};
    std::string_view Cabecalho{};
    std::string_view JuncaoCabecalho{};
    std::string_view Contraparte{};
    std::string_view JuncaoContraparte{};
    std::string_view TipoContraparte{};
    std::string_view NumeroContraparte{};
};

// A table whose change is a change of a register row of another table: "A" of its parent for
// a table event (nothing while the parent has a PENDENTE row), the parent's key and period for
// a periodic one. Deleted together with its parent it finds none and adds nothing.
struct TDependente {
    std::string_view Tabela{};
    std::string_view Registro{};
    std::string_view Juncao{};    // with the register row, or with Via when there is one
    std::string_view Via{};       // a link table between the two
    std::string_view JuncaoVia{}; // between this table and Via
    std::string_view Operacoes = "IAE";
    std::string_view Carrega{}; // columns whose update counts; empty: every update
};

inline constexpr TEvento Eventos[] = {
    {.Numero = 1000, .Registro = "tb_contribuinte"},
    {.Numero = 1070, .Registro = "tb_proc_adm_jud"},
    {.Numero = 2010,
     .Registro = "tb_docto_fiscal_cab",
     .Periodo = TPeriodo::Mes,
     .Contraparte = true,
     .Escolha = "flg_tomado_prestado",
     .Valor = "'T'"},
    {.Numero = 2020,
     .Registro = "tb_docto_fiscal_cab",
     .Periodo = TPeriodo::Mes,
     .Contraparte = true,
     .Escolha = "flg_tomado_prestado",
     .Valor = "'P'"},
    {.Numero = 2030,
     .Registro = "tb_recurso_det",
     .Periodo = TPeriodo::Mes,
     .AlteracaoNoPeriodo = true,
     .Escolha = "flg_tprecurso",
     .Valor = "1"},
    {.Numero = 2040,
     .Registro = "tb_recurso_det",
     .Periodo = TPeriodo::Mes,
     .AlteracaoNoPeriodo = true,
     .Escolha = "flg_tprecurso",
     .Valor = "2"},
    {.Numero = 2050, .Registro = "tb_comer_prod_rural", .Periodo = TPeriodo::Mes},
    {.Numero = 2060, .Registro = "tb_receita_bruta", .Periodo = TPeriodo::Mes},
    {.Numero = 3010, .Registro = "tb_espetaculo_desportivo", .Periodo = TPeriodo::Dia},
};

inline constexpr TRegistro Registros[] = {
    {.Tabela = "tb_contribuinte",
     .Id = "id_contribuinte",
     .Ambiente = "ambiente_reinf",
     .Carrega = "tipo_inscricao num_inscricao classif_trib ind_obrg_escrit ind_deso_folha "
                "ind_acordo_isen_multa ind_pessoa_juridica nome_contato cpf_contato "
                "fone_fixo_contato fone_cel_contato email_contato flg_ent_fed_resp "
                "cnpj_ent_fed_resp dta_inicio_obrigacao dta_final_obrigacao",
     .Exclusao = "tipo_inscricao:exc_tipo_inscricao num_inscricao:exc_num_inscricao "
                 "dta_inicio_obrigacao:exc_ini_valid dta_final_obrigacao:exc_fim_valid"},
    {.Tabela = "tb_proc_adm_jud",
     .Id = "id_proc_adm_jud",
     .Carrega = "tipo_processo num_processo per_inicial per_final ind_aut_acao_jud "
                "uf_secao_judiciaria cod_municipio id_vara",
     .Exclusao = "tipo_processo:exc_tipo_processo num_processo:exc_num_processo "
                 "per_inicial:exc_ini_valid per_final:exc_fim_valid"},
    {.Tabela = "tb_docto_fiscal_cab",
     .Data = "dta_emissao",
     .Estabelecimento = "id_estabelecimento",
     .Contraparte = "tb_participante",
     .JuncaoContraparte = "id_contacloud id_contribuinte id_participante",
     .TipoContraparte = "tipo_inscricao",
     .NumeroContraparte = "num_inscricao"},
    // The resource header has no date: its changes count in the months of its entries, and its
    // deletion is seen before the entries go with it.
    {.Tabela = "tb_recurso_det",
     .Data = "dta_lancamento",
     .Estabelecimento = "id_estabelecimento",
     .Cabecalho = "tb_recurso_cab",
     .JuncaoCabecalho = "id_contacloud id_contribuinte id_participante id_recurso"},
    {.Tabela = "tb_comer_prod_rural", .Data = "data", .Estabelecimento = "id_estabelecimento"},
    {.Tabela = "tb_receita_bruta",
     .Data = "dta_lancamento",
     .Estabelecimento = "id_estabelecimento"},
    {.Tabela = "tb_espetaculo_desportivo",
     .Data = "dta_espetaculo",
     .Estabelecimento = "id_estabelecimento"},
};

inline constexpr TDependente Dependentes[] = {
    {.Tabela = "tb_contrib_softhouse",
     .Registro = "tb_contribuinte",
     .Juncao = "id_contacloud id_contribuinte"},
    // R-1000 carries the linked software houses' data.
    {.Tabela = "tb_soft_house",
     .Registro = "tb_contribuinte",
     .Juncao = "id_contacloud id_contribuinte",
     .Via = "tb_contrib_softhouse",
     .JuncaoVia = "id_contacloud id_soft_house",
     .Operacoes = "A",
     .Carrega = "cnpj razao_social nome_contato telefone email"},
    {.Tabela = "tb_info_susp",
     .Registro = "tb_proc_adm_jud",
     .Juncao = "id_contacloud id_contribuinte id_proc_adm_jud"},
    {.Tabela = "tb_docto_fiscal_det",
     .Registro = "tb_docto_fiscal_cab",
     .Juncao = "id_contacloud id_contribuinte id_docto_fiscal_cab"},
    {.Tabela = "tb_docto_fiscal_proc",
     .Registro = "tb_docto_fiscal_cab",
     .Juncao = "id_contacloud id_contribuinte id_docto_fiscal_cab"},
    // A process link of an entry counts in the entry's establishment.
    {.Tabela = "tb_recurso_proc",
     .Registro = "tb_recurso_det",
     .Juncao = "id_contacloud id_contribuinte id_participante id_recurso dta_lancamento"},
    {.Tabela = "tb_info_comercializacao",
     .Registro = "tb_comer_prod_rural",
     .Juncao = "id_contacloud id_contribuinte id_estabelecimento id_comer_prod_rural"},
    {.Tabela = "tb_info_comer_processo",
     .Registro = "tb_comer_prod_rural",
     .Juncao = "id_contacloud id_contribuinte id_estabelecimento id_comer_prod_rural"},
    {.Tabela = "tb_receita_bruta_ajustes",
     .Registro = "tb_receita_bruta",
     .Juncao = "id_contacloud id_contribuinte id_receita_bruta"},
    {.Tabela = "tb_receita_bruta_proc",
     .Registro = "tb_receita_bruta",
     .Juncao = "id_contacloud id_contribuinte id_receita_bruta"},
    {.Tabela = "tb_ingresso_desportivo",
     .Registro = "tb_espetaculo_desportivo",
     .Juncao = "id_contacloud id_contribuinte id_estabelecimento id_espetaculo_desportivo"},
    {.Tabela = "tb_outras_rectas_desp",
     .Registro = "tb_espetaculo_desportivo",
     .Juncao = "id_contacloud id_contribuinte id_estabelecimento id_espetaculo_desportivo"},
    {.Tabela = "tb_espetaculo_desportivo_proc",
     .Registro = "tb_espetaculo_desportivo",
     .Juncao = "id_contacloud id_contribuinte id_estabelecimento id_espetaculo_desportivo"},
};

} // namespace DescricaoLog
