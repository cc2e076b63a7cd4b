// What matters of every generator's event for the demonstration month, rather than its field
// order: the component turns the TX2 into an event valid against the layout's XSD, and its keys
// (period, contributor, establishment, counterpart, receipt) and totals (the sums of the amounts
// of its documents) are those of the register data, read here by queries of their own.
#include "U_BancoDemo.h"
#include "U_CatalogoEventos.h"
#include "U_DMDados.h"
#include "U_OperacoesEscrituracao.h"
#include "U_ReinfIntegracaoBase.h"

#include "db/banco_teste.h"
#include "xml_teste.h"

#include <QSet>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// Creates the demonstration for a fixed day, runs the month's closing, reopening and two
// exclusions, then takes each row of the contributor's integration log, in code and id order,
// through the catalog's generator, the component's conversion and signing, the XSD named by that
// code's case, and that case's checks. Casos maps each code to its checks. Esperado binds each
// check's query to the demonstration's account, contributor, Mes and the log row, and the loop
// compares the event's elements either by text or by a sum in cents. The test ends by requiring
// that the codes checked are exactly those of catalog events that have a generator. Fiskor is the
// built executable that the demonstration and SetUp need.
const QString Fiskor = QStringLiteral(FISKOR_TESTE_BIN "/fiskor");

// The demonstration's month, for a demonstration made on 2026-12-14.
const QString Mes = QStringLiteral("2026-11");

// How a query's result is compared with the event. Igual compares strings exactly, so each query
// must format its value as the event writes it (for example 'yyyy-mm' for perApur). Soma compares
// whole cents through Centavos, so "0,30" in the event and 0.3 from the database agree.
enum class TComparacao {
    Igual, // the first element's text is the query's value
    Soma,  // the amounts of every such element (none: zero) add up to the query's (null: zero)
};

// One element of the event and the query that gives what it must say. The query binds
// :conta, :contribuinte, :mes ("AAAA-MM") and :log (the event's log row).
struct TConferencia {
    // A local name, matched by Elementos at any depth and regardless of namespace; for Soma, the
    // same name repeated across groups is added up.
    const char* Elemento;
    TComparacao Como;
    // Must return at least one row, and only its first column is read; aggregates such as sum or
    // min return a null row when nothing matches.
    const char* Sql;
};

// Codigo is matched against tb_log_integracao.tipo_id_registro, and Xsd is the schema file name
// handed to xmlteste::ValidarXSD.
struct TCaso {
    int Codigo;
    const char* Xsd;
    // Checked in order. An Igual check whose element is missing, or whose query gives null, stops
    // the whole test, so later checks and later log rows go unchecked.
    std::vector<TConferencia> Conferencias;
};

// Each macro is a string-literal fragment pasted by the compiler into a larger query, so fragments
// begin with a space or a keyword to keep words apart. This one selects the demonstration
// contributor's row as c.
#define CONTRIBUINTE                                                                               \
    " from tb_contribuinte c where c.id_contacloud = :conta and c.id_contribuinte = :contribuinte"
// The first eight characters of the contributor's registration, as nrInsc carries them:
// '11222333000181' gives '11222333'.
#define RAIZ "select substr(c.num_inscricao, 1, 8)" CONTRIBUINTE
// The single log row being checked, so a query can read its own columns as l.
#define LOG " from tb_log_integracao l where l.id_contacloud = :conta and l.id_log = :log"
// The registration of the establishment the log row names, reached through id_estabelecimento in
// tb_contribuinte.
#define ESTABELECIMENTO_DO_LOG                                                                     \
    "select e.num_inscricao from tb_log_integracao l inner join tb_contribuinte e "                \
    "on e.id_contacloud = l.id_contacloud and e.id_contribuinte = l.id_estabelecimento "           \
    "where l.id_contacloud = :conta and l.id_log = :log"
// The month's documents of the flag at the log row's establishment and counterpart.
#define DOCUMENTOS(FLAG)                                                                           \
    " from tb_docto_fiscal_cab d "                                                                 \
    " inner join tb_participante p on p.id_contacloud = d.id_contacloud "                          \
    "   and p.id_contribuinte = d.id_contribuinte and p.id_participante = d.id_participante "      \
    " inner join tb_log_integracao l on l.id_contacloud = d.id_contacloud and l.id_log = :log "    \
    " where d.id_contacloud = :conta and d.id_contribuinte = :contribuinte "                       \
    "   and d.flg_tomado_prestado = '" FLAG "' and to_char(d.dta_emissao, 'yyyy-mm') = :mes "      \
    "   and d.id_estabelecimento = l.id_estabelecimento "                                          \
    "   and p.num_inscricao = l.nr_insc_contraparte"
// Uses the same filter as DOCUMENTOS but yields one row per detail line, so a sum adds every item
// of every matching document.
#define ITENS(FLAG)                                                                                \
    " from tb_docto_fiscal_det det inner join tb_docto_fiscal_cab d "                              \
    "   on d.id_contacloud = det.id_contacloud and d.id_contribuinte = det.id_contribuinte "       \
    "  and d.id_docto_fiscal_cab = det.id_docto_fiscal_cab "                                       \
    " inner join tb_participante p on p.id_contacloud = d.id_contacloud "                          \
    "   and p.id_contribuinte = d.id_contribuinte and p.id_participante = d.id_participante "      \
    " inner join tb_log_integracao l on l.id_contacloud = d.id_contacloud and l.id_log = :log "    \
    " where d.id_contacloud = :conta and d.id_contribuinte = :contribuinte "                       \
    "   and d.flg_tomado_prestado = '" FLAG "' and to_char(d.dta_emissao, 'yyyy-mm') = :mes "      \
    "   and d.id_estabelecimento = l.id_estabelecimento "                                          \
    "   and p.num_inscricao = l.nr_insc_contraparte"
// Checks shared by R-2010 (FLAG "T") and R-2020 (FLAG "P"); ESTAB is the element carrying the
// establishment, whose name differs between the two. Total and per-document elements share one
// query because Soma adds every element of a name, so the vlrBruto values together must equal
// vlrTotalBruto. vlrTotalRetPrinc is the retention less vlr_ret_sub, each null taken as zero.
// valorPrinc adds the retention of the process rows tied to the same documents.
#define SERVICOS(FLAG, ESTAB)                                                                      \
    {"nrInsc", TComparacao::Igual, RAIZ},                                                          \
        {"perApur", TComparacao::Igual,                                                            \
         "select to_char(min(d.dta_emissao), 'yyyy-mm')" DOCUMENTOS(FLAG)},                        \
        {ESTAB, TComparacao::Igual, ESTABELECIMENTO_DO_LOG},                                       \
        {"vlrTotalBruto", TComparacao::Soma, "select sum(d.vlr_bruto)" DOCUMENTOS(FLAG)},          \
        {"vlrBruto", TComparacao::Soma, "select sum(d.vlr_bruto)" DOCUMENTOS(FLAG)},               \
        {"vlrTotalBaseRet", TComparacao::Soma, "select sum(det.vlr_item)" ITENS(FLAG)},            \
        {"vlrBaseRet", TComparacao::Soma, "select sum(det.vlr_item)" ITENS(FLAG)},                 \
        {"vlrTotalRetPrinc", TComparacao::Soma,                                                    \
         "select sum(nvl(det.vlr_retencao, 0) - nvl(det.vlr_ret_sub, 0))" ITENS(FLAG)},            \
        {"vlrTotalRetAdic", TComparacao::Soma,                                                     \
         "select sum(nvl(det.vlr_adicional, 0))" ITENS(FLAG)},                                     \
    {                                                                                              \
        "valorPrinc", TComparacao::Soma,                                                           \
            "select sum(nvl(dp.vlr_retencao, 0)) from tb_docto_fiscal_proc dp "                    \
            "where dp.id_contacloud = :conta and dp.id_contribuinte = :contribuinte "              \
            "  and dp.id_docto_fiscal_cab in (select d.id_docto_fiscal_cab" DOCUMENTOS(FLAG) ")"   \
    }
// The month's resources of a type at the log row's establishment.
#define RECURSOS(TIPO)                                                                             \
    " from tb_recurso_cab cab inner join tb_recurso_det det "                                      \
    "   on det.id_contacloud = cab.id_contacloud and det.id_contribuinte = cab.id_contribuinte "   \
    "  and det.id_participante = cab.id_participante and det.id_recurso = cab.id_recurso "         \
    " inner join tb_log_integracao l on l.id_contacloud = det.id_contacloud and l.id_log = :log "  \
    " where cab.id_contacloud = :conta and cab.id_contribuinte = :contribuinte "                   \
    "   and cab.flg_tprecurso = " TIPO " and to_char(det.dta_lancamento, 'yyyy-mm') = :mes "       \
    "   and det.id_estabelecimento = l.id_estabelecimento"
// Checks shared by R-2030 (TIPO 1) and R-2040 (TIPO 2). CNPJ names the element holding the other
// association's registration, and TOTAL names the month-total element. min picks a single
// registration when several resources match, since an Igual check reads only the first element.
#define RECURSO(TIPO, CNPJ, TOTAL)                                                                 \
    {"nrInsc", TComparacao::Igual, RAIZ},                                                          \
        {"perApur", TComparacao::Igual,                                                            \
         "select to_char(min(det.dta_lancamento), 'yyyy-mm')" RECURSOS(TIPO)},                     \
        {"nrInscEstab", TComparacao::Igual, ESTABELECIMENTO_DO_LOG},                               \
        {CNPJ, TComparacao::Igual, "select min(cab.num_insc_recurso)" RECURSOS(TIPO)},             \
        {TOTAL, TComparacao::Soma, "select sum(det.vlr_bruto)" RECURSOS(TIPO)},                    \
        {"vlrBruto", TComparacao::Soma, "select sum(det.vlr_bruto)" RECURSOS(TIPO)}, {             \
        "vlrTotalRet", TComparacao::Soma, "select sum(det.vlr_retapurado)" RECURSOS(TIPO)          \
    }
// The month's rows of a register table r at the log row's establishment.
#define DO_MES(TABELA, DATA)                                                                       \
    " from " TABELA " r inner join tb_log_integracao l "                                           \
    "   on l.id_contacloud = r.id_contacloud and l.id_log = :log "                                 \
    " where r.id_contacloud = :conta and r.id_contribuinte = :contribuinte "                       \
    "   and r.id_estabelecimento = l.id_estabelecimento and to_char(" DATA ", 'yyyy-mm') = :mes"
// The shows of the log row's day at its establishment.
#define DO_DIA                                                                                     \
    " from tb_espetaculo_desportivo r inner join tb_log_integracao l "                             \
    "   on l.id_contacloud = r.id_contacloud and l.id_log = :log "                                 \
    " where r.id_contacloud = :conta and r.id_contribuinte = :contribuinte "                       \
    "   and r.id_estabelecimento = l.id_estabelecimento "                                          \
    "   and to_char(r.dta_espetaculo, 'yyyy-mm-dd') = to_char(l.dta_apuracao_doc, 'yyyy-mm-dd')"
// Whether the month has rows of a periodic event, as the closing must tell.
#define TEM(SQL) "select case when count(1) > 0 then 'S' else 'N' end " SQL

// One case per code a log row can carry. Most cases follow one shape: nrInsc from RAIZ, the period
// from the earliest matching date, the establishment from the log row, and totals as sums. R-2098
// and R-2099 read their period from the log row's dta_apuracao_doc; R-2099 also expects 'S' or 'N'
// for whether the month has taken documents, rural sales or gross revenue. R-3010 is per day
// through DO_DIA. R-9000 expects the excluded code prefixed with "R-" and the receipt kept on the
// log row.
const std::vector<TCaso> Casos = {
    {1000,
     "evtInfoContribuinte-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"classTrib", TComparacao::Igual, "select c.classif_trib" CONTRIBUINTE},
      {"iniValid", TComparacao::Igual,
       "select to_char(c.dta_inicio_obrigacao, 'yyyy-mm')" CONTRIBUINTE},
      {"cnpjSoftHouse", TComparacao::Igual,
       "select min(h.cnpj) from tb_soft_house h inner join tb_contrib_softhouse ch "
       "on ch.id_contacloud = h.id_contacloud and ch.id_soft_house = h.id_soft_house "
       "where h.id_contacloud = :conta and ch.id_contribuinte = :contribuinte"}}},
    {1070,
     "evtTabProcesso-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"nrProc", TComparacao::Igual,
       "select p.num_processo from tb_proc_adm_jud p inner join tb_log_integracao l "
       "on l.id_contacloud = p.id_contacloud and l.id_registro = p.id_proc_adm_jud "
       "where l.id_contacloud = :conta and l.id_log = :log"},
      {"codSusp", TComparacao::Igual,
       "select min(s.id_info_susp) from tb_info_susp s inner join tb_log_integracao l "
       "on l.id_contacloud = s.id_contacloud and l.id_registro = s.id_proc_adm_jud "
       "where l.id_contacloud = :conta and l.id_log = :log"}}},
    {2010,
     "evtTomadorServicos-v1_04_00.xsd",
     {SERVICOS("T", "nrInscEstab"),
      {"cnpjPrestador", TComparacao::Igual, "select l.nr_insc_contraparte" LOG}}},
    {2020,
     "evtPrestadorServicos-v1_04_00.xsd",
     {SERVICOS("P", "nrInscEstabPrest"),
      {"nrInscTomador", TComparacao::Igual, "select l.nr_insc_contraparte" LOG}}},
    {2030,
     "evtRecursoRecebidoAssociacao-v1_04_00.xsd",
     {RECURSO("1", "cnpjOrigRecurso", "vlrTotalRec")}},
    {2040,
     "evtRecursoRepassadoAssociacao-v1_04_00.xsd",
     {RECURSO("2", "cnpjAssocDesp", "vlrTotalRep")}},
    {2050,
     "evtInfoProdRural-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"perApur", TComparacao::Igual,
       "select to_char(min(r.data), 'yyyy-mm')" DO_MES("tb_comer_prod_rural", "r.data")},
      {"nrInscEstab", TComparacao::Igual, ESTABELECIMENTO_DO_LOG},
      {"vlrRecBrutaTotal", TComparacao::Soma,
       "select sum(r.vlr_rec_bruta_total)" DO_MES("tb_comer_prod_rural", "r.data")},
      {"vlrCPApur", TComparacao::Soma,
       "select sum(r.vlr_contrib_prev_apur)" DO_MES("tb_comer_prod_rural", "r.data")},
      {"vlrRecBruta", TComparacao::Soma,
       "select sum(i.vlr_rec_bruta) from tb_info_comercializacao i "
       "where i.id_contacloud = :conta and i.id_contribuinte = :contribuinte "
       "  and i.id_comer_prod_rural in (select r.id_comer_prod_rural" DO_MES("tb_comer_prod_rural",
                                                                             "r.data") ")"}}},
    {2060,
     "evtInfoCPRB-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"perApur", TComparacao::Igual,
       "select to_char(min(r.dta_lancamento), 'yyyy-mm')" DO_MES("tb_receita_bruta",
                                                                 "r.dta_lancamento")},
      {"nrInscEstab", TComparacao::Igual, ESTABELECIMENTO_DO_LOG},
      {"vlrRecBrutaTotal", TComparacao::Soma,
       "select sum(r.vlr_receita_bruta)" DO_MES("tb_receita_bruta", "r.dta_lancamento")},
      {"vlrRecBrutaAtiv", TComparacao::Soma,
       "select sum(r.vlr_receita_bruta_ativ)" DO_MES("tb_receita_bruta", "r.dta_lancamento")},
      {"vlrCPApurTotal", TComparacao::Soma,
       "select sum(r.vlr_receita_apurada)" DO_MES("tb_receita_bruta", "r.dta_lancamento")},
      {"vlrAjuste", TComparacao::Soma,
       "select sum(aj.vlr_ajuste) from tb_receita_bruta_ajustes aj "
       "where aj.id_contacloud = :conta and aj.id_contribuinte = :contribuinte "
       "  and aj.id_receita_bruta in (select r.id_receita_bruta" DO_MES("tb_receita_bruta",
                                                                        "r.dta_lancamento") ")"}}},
    {2098,
     "evtReabreEvPer-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"perApur", TComparacao::Igual, "select to_char(l.dta_apuracao_doc, 'yyyy-mm')" LOG}}},
    {2099,
     "evtFechamento-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"perApur", TComparacao::Igual, "select to_char(l.dta_apuracao_doc, 'yyyy-mm')" LOG},
      {"evtServTm", TComparacao::Igual,
       TEM("from tb_docto_fiscal_cab d where d.id_contacloud = :conta and d.id_contribuinte = "
           ":contribuinte and d.flg_tomado_prestado = 'T' "
           "and to_char(d.dta_emissao, 'yyyy-mm') = :mes")},
      {"evtComProd", TComparacao::Igual,
       TEM("from tb_comer_prod_rural r where r.id_contacloud = :conta and r.id_contribuinte = "
           ":contribuinte and to_char(r.data, 'yyyy-mm') = :mes")},
      {"evtCPRB", TComparacao::Igual,
       TEM("from tb_receita_bruta r where r.id_contacloud = :conta and r.id_contribuinte = "
           ":contribuinte and to_char(r.dta_lancamento, 'yyyy-mm') = :mes")}}},
    {3010,
     "evtEspDesportivo-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"dtApuracao", TComparacao::Igual, "select to_char(l.dta_apuracao_doc, 'yyyy-mm-dd')" LOG},
      {"nrInscEstab", TComparacao::Igual, ESTABELECIMENTO_DO_LOG},
      {"vlrReceitaTotal", TComparacao::Soma, "select sum(r.vlr_receita_total)" DO_DIA},
      {"vlrCP", TComparacao::Soma, "select sum(r.vlr_cp)" DO_DIA},
      {"nrBoletim", TComparacao::Igual, "select min(r.num_boletim)" DO_DIA},
      {"vlrTotal", TComparacao::Soma,
       "select sum(i.qtd_vendida * i.vlr_ingresso_individual) from tb_ingresso_desportivo i "
       "where i.id_contacloud = :conta and i.id_contribuinte = :contribuinte "
       "  and i.id_espetaculo_desportivo in (select r.id_espetaculo_desportivo" DO_DIA ")"}}},
    {9000,
     "evtExclusao-v1_04_00.xsd",
     {{"nrInsc", TComparacao::Igual, RAIZ},
      {"tpEvento", TComparacao::Igual, "select 'R-' || to_char(l.tipo_id_registro_exclusao)" LOG},
      {"nrRecEvt", TComparacao::Igual, "select l.num_recibo_anterior" LOG}}},
};

// The texts of every element of that local name, in document order.
QStringList Elementos(const QString& Xml, const QString& Nome) {
    // Texts are kept in document order, so the first one is what an Igual check reads.
    QStringList Textos;
    QXmlStreamReader r(Xml);
    while (!r.atEnd()) {
        // name() is the local name, so a prefixed element matches too. IncludeChildElements lets a
        // group element be read as the joined text of its children instead of raising an error.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == Nome) {
            Textos << r.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    // Empty when no element has the name; an Igual check then fails, and a Soma check counts zero.
    return Textos;
}

// An amount in cents, from the event ("1650,00") or from the database (text or number).
qint64 Centavos(const QVariant& Valor) {
    // A numeric database value converts with a dot ("1650.5"), while a text taken from the event
    // keeps its comma ("1650,00").
    QString Texto = Valor.toString();
    // Only the decimal comma is swapped: "1650,00" becomes "1650.00".
    Texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    const double v = Texto.toDouble(&Ok);
    // Rounding rather than truncating absorbs binary error. For example, 1650.00 gives 165000, and
    // the 0.30000000000000004 from adding 0.1 and 0.2 gives 30. Text that does not parse gives -1,
    // not zero.
    return Ok ? std::llround(v * 100) : -1;
}

// A fixture over BancoTeste, which supplies db() and dados; each test starts from a newly created
// schema.
class GeradoresXml : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // The base could not reach its database, and going on would run against nothing.
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_TRUE(Repositorio.isValid());
        // The signing certificate first: made once per run, it points FISKOR_CERTIFICADOS at
        // its folder, which the tests after this one still need.
        QString Erro;
        ASSERT_FALSE(xmlteste::CertificadoA1(&Erro).isEmpty()) << Erro.toStdString();
        // Kept so that TearDown can put back the certificate folder the step above set, because
        // this test points the variable at its own temporary folder.
        Anterior = qgetenv("FISKOR_CERTIFICADOS");
        qputenv("FISKOR_CERTIFICADOS", Repositorio.path().toUtf8());
        // The executable must already be built; the message names the build target that produces
        // it.
        ASSERT_TRUE(QFile::exists(Fiskor)) << "cmake --build ... --target fiskor";
    }
    void TearDown() override {
        // Runs even after a failed test, so the next test sees the earlier certificate folder
        // again.
        qputenv("FISKOR_CERTIFICADOS", Anterior);
        BancoTeste::TearDown();
    }

    // Runs one check's query and returns the first column of its first row. Parameters are bound
    // only when the text names them, since checks use different subsets. A query that does not
    // prepare, fails, or returns no row throws its own text, which ASSERT_NO_THROW in the test
    // turns into a fatal failure.
    QVariant Esperado(const char* Sql, qint64 IdLog) const {
        QSqlQuery q(db());
        const QString Texto = QString::fromLatin1(Sql);
        if (!q.prepare(Texto)) {
            throw std::runtime_error(Texto.toStdString());
        }
        for (const auto& [Nome, Valor] :
             {std::pair{QStringLiteral(":conta"), QVariant(Demo.IdContaCloud)},
              std::pair{QStringLiteral(":contribuinte"), QVariant(Demo.IdContribuinte)},
              std::pair{QStringLiteral(":mes"), QVariant(Mes)},
              std::pair{QStringLiteral(":log"), QVariant(IdLog)}}) {
            // A plain substring test; none of the four names is a prefix of another, so each match
            // is the named parameter.
            if (Texto.contains(Nome)) {
                q.bindValue(Nome, Valor);
            }
        }
        if (!q.exec() || !q.next()) {
            throw std::runtime_error(Texto.toStdString());
        }
        // May be null when an aggregate matched no rows; the caller decides what null means.
        return q.value(0);
    }

    // Temporary folder for certificates, removed together with the fixture.
    QTemporaryDir Repositorio;
    QByteArray Anterior;
    // Filled by the test and read by Esperado for the account and contributor parameters.
    TResultadoDemo Demo;
};

TEST_P(GeradoresXml, chaves_e_totais_do_mes_conferem_com_o_cadastro_e_o_esquema) {
    // The fixed day places the demonstration in November 2026, the month Mes names.
    ASSERT_NO_THROW(Demo = BancoDemo::Criar(*dados, Fiskor, QDate(2026, 12, 14)));
    ASSERT_TRUE(Demo.Criada);
    // The operations below act as the logged-in user, so the login must name the demonstration's
    // account, user and contributor before they run.
    TDadosLogin Login;
    Login.IDContaCloud = QString::number(Demo.IdContaCloud);
    Login.IDUsuario = QString::number(Demo.IdUsuario);
    Login.IDContribuinteLogado = QString::number(Demo.IdContribuinte);
    Login.CNPJContribuinteLogado = Demo.CNPJ;
    Login.NomeUsuario = QStringLiteral("RESPONSAVEL DO FECHAMENTO");
    Login.CPFUsuario = QStringLiteral("11144477735");
    Login.FoneUsuario = QStringLiteral("11999990000");
    Login.EmailUsuario = QStringLiteral("fechamento@varelo.local");
    Login.flg_is_Admin = QStringLiteral("S");
    dados->SetDadosLogin(Login);
    const QDate Inicio(2026, 11, 1);
    const TOperacoesEscrituracao Operacoes(*dados);
    // The closing, reopening and two exclusions add the log rows that the R-2099, R-2098 and
    // R-9000 cases check.
    ASSERT_NO_THROW(Operacoes.FecharEscrituracao(Inicio));
    ASSERT_NO_THROW(Operacoes.ReabrirEscrituracao(Inicio));
    ASSERT_NO_THROW(Operacoes.ExcluirRegistroEscrituracao(
        QStringLiteral("R-2010"), QStringLiteral("1-00-1234-567890-1"), Inicio));
    // R-3010 is per day, so its exclusion names a day of the month rather than the month's first
    // day.
    ASSERT_NO_THROW(Operacoes.ExcluirRegistroEscrituracao(
        QStringLiteral("R-3010"), QStringLiteral("1-00-1234-567890-2"), QDate(2026, 11, 15)));

    const xmlteste::TSandbox Sandbox;
    ASSERT_FALSE(Sandbox.Url().isEmpty());
    std::unique_ptr<TzelFiskor> Componente;
    // The component is created against the sandbox's address.
    ASSERT_NO_THROW(Componente = xmlteste::Componente(Sandbox.Url()));

    // Ordered by code and then id, so failures are reported in a stable order.
    QSqlQuery q = Banco::Executar(
        db(),
        QStringLiteral("SELECT id_log, tipo_id_registro FROM tb_log_integracao WHERE "
                       "id_contacloud = ? AND id_contribuinte = ? ORDER BY tipo_id_registro, "
                       "id_log"),
        {Demo.IdContaCloud, Demo.IdContribuinte});
    // Read in full first, because the generators run their own queries on the same connection.
    std::vector<std::pair<qint64, int>> Linhas;
    while (q.next()) {
        Linhas.emplace_back(q.value(0).toLongLong(), q.value(1).toInt());
    }
    // Lets each log row find its case by code.
    std::map<int, const TCaso*> PorCodigo;
    for (const TCaso& c : Casos) {
        PorCodigo[c.Codigo] = &c;
    }
    QSet<int> Conferidos;
    for (const auto& [IdLog, Codigo] : Linhas) {
        // Every failure inside the loop is reported with the code and the log row.
        SCOPED_TRACE(QStringLiteral("R-%1, log %2").arg(Codigo).arg(IdLog).toStdString());
        const auto Caso = PorCodigo.find(Codigo);
        // A code without a case stops the whole test, so each generator needs its own TCaso.
        ASSERT_NE(Caso, PorCodigo.end()) << "evento sem caso";
        const auto Gerador = CatalogoEventos::Buscar(Codigo)->Gerador(*dados);
        // The ids are narrowed to int, the type the generator setters take.
        Gerador->SetIdContaCloud(static_cast<int>(Demo.IdContaCloud));
        Gerador->SetIdContribuinte(static_cast<int>(Demo.IdContribuinte));
        Gerador->SetIdUsuario(static_cast<int>(Demo.IdUsuario));
        QString Texto;
        ASSERT_NO_THROW(Texto = Gerador->TX2DoLog(IdLog));
        QString Xml;
        // A conversion or signing failure is recorded together with the TX2, and the loop moves on
        // to the next row. The code is not added to Conferidos, so the final check also reports it
        // unless another row of that code succeeds.
        try {
            Xml = xmlteste::Reinf(Componente->AssinarEvento(Componente->GerarXMLporTx2(Texto)));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << Texto.toStdString();
            continue;
        }
        // An empty message means the event is valid; otherwise the message is shown alongside the
        // event.
        EXPECT_EQ(xmlteste::ValidarXSD(Xml, QString::fromLatin1(Caso->second->Xsd)), QString())
            << Xml.toStdString();
        for (const TConferencia& c : Caso->second->Conferencias) {
            SCOPED_TRACE(c.Elemento);
            const QStringList Valores = Elementos(Xml, QString::fromLatin1(c.Elemento));
            QVariant Cadastro;
            // Esperado throws on a broken query, and this assertion makes that a fatal failure.
            ASSERT_NO_THROW(Cadastro = Esperado(c.Sql, IdLog));
            if (c.Como == TComparacao::Igual) {
                // Both the element and the expected value must exist before comparing; either one
                // missing is a fatal failure.
                ASSERT_FALSE(Valores.isEmpty()) << Xml.toStdString();
                ASSERT_FALSE(Cadastro.isNull()) << c.Sql;
                EXPECT_EQ(Valores.first().toStdString(), Cadastro.toString().toStdString());
                continue;
            }
            // For example, two vlrBruto elements "1000,00" and "650,00" give 165000 cents, matched
            // against a sum(d.vlr_bruto) of 1650. A null sum with no elements matches as 0.
            qint64 Soma = 0;
            for (const QString& v : Valores) {
                Soma += Centavos(v);
            }
            EXPECT_EQ(Soma, Cadastro.isNull() ? 0 : Centavos(Cadastro)) << Xml.toStdString();
        }
        // Reached once the event was produced; a failed expectation above still counts the code as
        // checked.
        Conferidos.insert(Codigo);
    }
    // Every event a generator writes was made by the demonstration and checked.
    for (const CatalogoEventos::TEvento& e : CatalogoEventos::Todos()) {
        // A code with a generator must have been checked at least once, and a code without one
        // must never appear.
        EXPECT_EQ(Conferidos.contains(e.Codigo), e.Gerador != nullptr) << e.Codigo;
    }
}

// Runs the test once for each database engine the macro sets up.
INSTANCIAR_MOTORES(GeradoresXml);

} // namespace
