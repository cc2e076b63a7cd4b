/*
 * Checks the authority's business rules on a received Reinf event against the events in force.
 * Identificar reads an event's period and key, or for R-1070 its process operation. ConferirRegras
 * uses that identity to test the period's closing and the key under rectification or duplication,
 * then checks the event's declared totals. TConferencia carries the state these checks share: the
 * events in force, the period, the caller's occurrence list, a process table built from the
 * R-1070s on first need, and the descriptions already reported. Only R-2010, R-2020, R-2030,
 * R-2040, R-2050, R-2060 and R-3010 get content checks.
 */
#include "Regras.h"

#include "Estado.h"
#include "Valores.h"
#include "Xml.h"

#include <initializer_list>
#include <set>

namespace sandbox {

namespace {

// Descends one named child per step, so {"ideContri", "ideEstab"} from the event element reaches
// its ideEstab.
const xmlNode* Caminho(const xmlNode* no, std::initializer_list<const char*> passos) {
    for (const char* passo : passos) {
        no = xml::Filho(no, passo);
    }
    return no;
}

// Amounts passed the XSD already; an optional one left out counts as zero.
Centavos Valor(const xmlNode* no, const std::string& campo) {
    return LerCentavos(xml::Valor(no, campo)).value_or(0);
}

// The CNO tag marks inscription type 4: ("4", "123", "estabelecimento") gives "estabelecimento
// (CNO) 123", and any other type gives "estabelecimento 123".
std::string Inscricao(const std::string& tipo, const std::string& numero, const char* quem) {
    return std::string(quem) + (tipo == "4" ? " (CNO) " : " ") + numero;
}

// Names an establishment by its tpInscEstab and nrInscEstab; the same text serves as key and as
// message wording.
std::string Estabelecimento(const xmlNode* estab) {
    return Inscricao(xml::Valor(estab, "tpInscEstab"), xml::Valor(estab, "nrInscEstab"),
                     "estabelecimento");
}

// codSusp is numeric in the layout: "01" and "1" are the same code.
std::string Codigo(const std::string& codSusp) {
    // Drops leading zeros: "007" gives "7", and "000" gives "0" since nothing but zeros remain. An
    // empty code stays empty.
    const size_t p = codSusp.find_first_not_of('0');
    if (codSusp.empty()) {
        return codSusp;
    }
    return p == std::string::npos ? "0" : codSusp.substr(p);
}

// tpProc 1 reads as administrativo and 2 as judicial; any other type leaves just the number.
std::string NomeDoProcesso(const std::string& tpProc, const std::string& nrProc) {
    return std::string(tpProc == "1"   ? "administrativo "
                       : tpProc == "2" ? "judicial "
                                       : "") +
           nrProc;
}

// A row of the process table: one process over one validity, with the suspensions its latest
// R-1070 gave it. Ini and Fim are compared as text against periods.
struct TProcesso {
    std::string TpProc;
    std::string NrProc;
    std::string Ini;
    std::string Fim; // empty: open-ended
    std::vector<TSuspensao> Suspensoes;
};

// The contributor's process table, replaying its R-1070 operations in the order accepted.
std::vector<TProcesso> TabelaDeProcessos(const std::vector<TVigente>& vigentes) {
    std::vector<TProcesso> tabela;
    for (const TVigente& v : vigentes) {
        // Only R-1070s carry a process operation; other events in force are skipped.
        if (!v.Ident.Processo) {
            continue;
        }
        const TOperacaoProcesso& op = *v.Ident.Processo;
        // The same validity identifies the row; failing that, the same start.
        auto linha = tabela.end();
        // The exact pass runs first, so when two rows share a start, the one with the same end
        // wins. The loop condition stops both passes once a row is found. With rows (S, E) and (S,
        // open), an operation for (S, open) picks the second; one for (S, F) falls back to the
        // first row with start S.
        for (const bool exato : {true, false}) {
            for (auto p = tabela.begin(); p != tabela.end() && linha == tabela.end(); ++p) {
                if (p->TpProc == op.TpProc && p->NrProc == op.NrProc && p->Ini == op.IniValid &&
                    (!exato || p->Fim == op.FimValid)) {
                    linha = p;
                }
            }
        }
        // An exclusion whose validity is not in the table changes nothing.
        if (op.Operacao == "exclusao") {
            if (linha != tabela.end()) {
                tabela.erase(linha);
            }
            continue;
        }
        // An inclusion, or an alteration that found no row, adds a row at the end.
        if (linha == tabela.end()) {
            linha =
                tabela.insert(tabela.end(), {op.TpProc, op.NrProc, op.IniValid, op.FimValid, {}});
        }
        // Suspensions are replaced, not merged, so the row holds what the latest operation
        // declared.
        linha->Suspensoes = op.Suspensoes;
        // novaValidade moves the row, so later operations must name the new start and end to find
        // it.
        if (op.NovaValidade) {
            linha->Ini = op.NovoIni;
            linha->Fim = op.NovoFim;
        }
    }
    return tabela;
}

// Whether the period is closed: its last R-2099 or R-2098 decides. `recibo` gets the closing's.
bool Fechado(const std::vector<TVigente>& vigentes, const std::string& periodo,
             std::string& recibo) {
    // Events come in acceptance order, so each matching one overwrites the verdict: R-2099 then
    // R-2098 leaves the period open, and R-2098 then R-2099 leaves it closed. recibo takes the
    // last matching event's receipt, whichever its type. With no such event, recibo is left as it
    // came in.
    bool fechado = false;
    for (const TVigente& v : vigentes) {
        if ((v.Tipo == "R-2099" || v.Tipo == "R-2098") && v.Ident.Periodo == periodo) {
            fechado = v.Tipo == "R-2099";
            recibo = v.Recibo;
        }
    }
    return fechado;
}

// Collects the occurrences of one event's check into the caller's vector. It holds references to
// vigentes and to that vector, so both must outlive it.
class TConferencia {
public:
    TConferencia(const std::vector<TVigente>& vigentes, std::string periodo,
                 std::vector<TOcorrencia>& ocorrencias)
        : FVigentes(vigentes), FPeriodo(std::move(periodo)), FOcorrencias(ocorrencias) {}

    // Reports only a mismatch. Equal amounts pass silently, including zero against zero when
    // fields and parts are all absent.
    void Total(const std::string& campo, const std::string& onde, Centavos declarado, Centavos soma,
               const std::string& parcelas) {
        if (declarado != soma) {
            Erro(codigo::TotalDivergente, campo + " " + onde + " (" + FormatarCentavos(declarado) +
                                              ") difere da soma de " + parcelas + " (" +
                                              FormatarCentavos(soma) + ").");
        }
    }

    // The process groups `grupo` under `pai`: each link checked against the R-1070 table, and
    // the sums of `campos` over the links whose suspension is not of indSusp 92.
    std::vector<Centavos> Processos(const xmlNode* pai, const char* grupo, const char* tp,
                                    const char* nr, const char* cod,
                                    std::initializer_list<const char*> campos) {
        // One sum per requested field, in the order of campos.
        std::vector<Centavos> somas(campos.size(), 0);
        for (const xmlNode* g : xml::Filhos(pai, grupo)) {
            // A link whose process or code could not be resolved gets an empty indSusp and is
            // still summed; only 92 is left out.
            if (IndSusp(xml::Valor(g, tp), xml::Valor(g, nr), xml::Valor(g, cod), cod) == "92") {
                continue;
            }
            size_t i = 0;
            for (const char* campo : campos) {
                Somar(somas[i++], Valor(g, campo));
            }
        }
        return somas;
    }

    // The same description is added only once, so a process cited unresolved by several groups
    // yields one occurrence. Each occurrence gets 2 as its third field.
    void Erro(const char* cod, const std::string& descricao) {
        if (FDitos.insert(descricao).second) {
            FOcorrencias.push_back({cod, descricao, 2});
        }
    }

private:
    // The indSusp the R-1070 in force declared for the link; empty after complaining.
    std::string IndSusp(const std::string& tpProc, const std::string& nrProc,
                        const std::string& codSusp, const char* campoCod) {
        // The table is built only on the first process lookup, so events without process groups
        // never replay the R-1070s.
        if (!FTabela) {
            FTabela = TabelaDeProcessos(FVigentes);
        }
        const TProcesso* processo = nullptr;
        // Periods and validity bounds are compared as text, which orders them correctly when all
        // share the year-month form. When several rows cover the period, the last one wins.
        for (const TProcesso& p : *FTabela) {
            if (p.TpProc == tpProc && p.NrProc == nrProc && p.Ini <= FPeriodo &&
                (p.Fim.empty() || FPeriodo <= p.Fim)) {
                processo = &p;
            }
        }
        const std::string nome = "processo " + NomeDoProcesso(tpProc, nrProc);
        if (processo == nullptr) {
            Erro(codigo::ProcessoDesconhecido,
                 "O " + nome + " não consta da tabela de processos (R-1070) vigente em " +
                     FPeriodo + ".");
            return {};
        }
        // With no code given, the link is resolved only when the process has exactly one
        // suspension, whose indSusp is used; otherwise the link is reported.
        if (codSusp.empty()) {
            if (processo->Suspensoes.size() == 1) {
                return processo->Suspensoes.front().IndSusp;
            }
            Erro(codigo::ProcessoDesconhecido,
                 "O " + nome + " tem mais de uma suspensão no R-1070: informe " + campoCod + ".");
            return {};
        }
        for (const TSuspensao& s : processo->Suspensoes) {
            // Codes are matched after dropping leading zeros, so a link's "1" finds a stored "01".
            // Stored suspensions without a code never match.
            if (!s.CodSusp.empty() && Codigo(s.CodSusp) == Codigo(codSusp)) {
                return s.IndSusp;
            }
        }
        Erro(codigo::ProcessoDesconhecido, "O código de suspensão " + codSusp + " não consta do " +
                                               nome + " no R-1070 vigente em " + FPeriodo + ".");
        return {};
    }

    // FTabela stays empty until IndSusp first needs it. FDitos holds the descriptions Erro has
    // already reported.
    const std::vector<TVigente>& FVigentes;
    std::string FPeriodo;
    std::vector<TOcorrencia>& FOcorrencias;
    std::optional<std::vector<TProcesso>> FTabela;
    std::set<std::string> FDitos;
};

// R-2010 and R-2020: a provider's or a taker's documents, their services and processes.
void ConferirNotas(TConferencia& c, const xmlNode* g, const std::string& onde) {
    // Sums run over every nfs and, inside each, every infoTpServ; absent amounts count as zero.
    Centavos bruto = 0, base = 0, retencao = 0, sub = 0, adicional = 0, nRetPrinc = 0, nRetAdic = 0;
    for (const xmlNode* nfs : xml::Filhos(g, "nfs")) {
        Somar(bruto, Valor(nfs, "vlrBruto"));
        for (const xmlNode* s : xml::Filhos(nfs, "infoTpServ")) {
            Somar(base, Valor(s, "vlrBaseRet"));
            Somar(retencao, Valor(s, "vlrRetencao"));
            Somar(sub, Valor(s, "vlrRetSub"));
            Somar(adicional, Valor(s, "vlrAdicional"));
            Somar(nRetPrinc, Valor(s, "vlrNRetPrinc"));
            Somar(nRetAdic, Valor(s, "vlrNRetAdic"));
        }
    }
    c.Total("vlrTotalBruto", onde, Valor(g, "vlrTotalBruto"), bruto, "vlrBruto das notas");
    c.Total("vlrTotalBaseRet", onde, Valor(g, "vlrTotalBaseRet"), base, "vlrBaseRet dos serviços");
    // The principal retention is declared net of subcontracting: vlrRetencao 110.00 and vlrRetSub
    // 10.00 across the services require vlrTotalRetPrinc 100.00.
    c.Total("vlrTotalRetPrinc", onde, Valor(g, "vlrTotalRetPrinc"), retencao - sub,
            "vlrRetencao dos serviços menos vlrRetSub");
    c.Total("vlrTotalRetAdic", onde, Valor(g, "vlrTotalRetAdic"), adicional,
            "vlrAdicional dos serviços");
    c.Total("vlrTotalNRetPrinc", onde, Valor(g, "vlrTotalNRetPrinc"), nRetPrinc,
            "vlrNRetPrinc dos serviços");
    c.Total("vlrTotalNRetAdic", onde, Valor(g, "vlrTotalNRetAdic"), nRetAdic,
            "vlrNRetAdic dos serviços");
    // vlrTotalNRetPrinc and vlrTotalNRetAdic must match both the services and the processes. Each
    // can therefore raise two occurrences, one per wording.
    c.Total("vlrTotalNRetPrinc", onde, Valor(g, "vlrTotalNRetPrinc"),
            c.Processos(g, "infoProcRetPr", "tpProcRetPrinc", "nrProcRetPrinc", "codSuspPrinc",
                        {"valorPrinc"})[0],
            "valorPrinc dos processos (exceto indSusp 92)");
    c.Total("vlrTotalNRetAdic", onde, Valor(g, "vlrTotalNRetAdic"),
            c.Processos(g, "infoProcRetAd", "tpProcRetAdic", "nrProcRetAdic", "codSuspAdic",
                        {"valorAdic"})[0],
            "valorAdic dos processos (exceto indSusp 92)");
}

// R-2030 and R-2040: each resource against its details and processes.
void ConferirRecursos(TConferencia& c, const xmlNode* estab, const char* grupo, const char* cnpj,
                      const char* campoTotal, const char* quem) {
    // Each resource is checked on its own, and onde names it by the CNPJ in the given field.
    for (const xmlNode* r : xml::Filhos(estab, grupo)) {
        const std::string onde = std::string(quem) + " " + xml::Valor(r, cnpj);
        Centavos bruto = 0, retido = 0;
        for (const xmlNode* info : xml::Filhos(r, "infoRecurso")) {
            Somar(bruto, Valor(info, "vlrBruto"));
            Somar(retido, Valor(info, "vlrRetApur"));
        }
        c.Total(campoTotal, onde, Valor(r, campoTotal), bruto, "vlrBruto dos recursos");
        c.Total("vlrTotalRet", onde, Valor(r, "vlrTotalRet"), retido, "vlrRetApur dos recursos");
        // Processes with indSusp 92 are left out of the vlrNRet sum.
        c.Total("vlrTotalNRet", onde, Valor(r, "vlrTotalNRet"),
                c.Processos(r, "infoProc", "tpProc", "nrProc", "codSusp", {"vlrNRet"})[0],
                "vlrNRet dos processos (exceto indSusp 92)");
    }
}

void ConferirR2050(TConferencia& c, const xmlNode* estab) {
    const std::string onde = "do " + Estabelecimento(estab);
    Centavos receita = 0, cp = 0, rat = 0, senar = 0;
    // Process sums are taken per commercialization type and added up for the establishment totals.
    // s keeps the order of the three requested fields.
    for (const xmlNode* t : xml::Filhos(estab, "tipoCom")) {
        Somar(receita, Valor(t, "vlrRecBruta"));
        const auto s = c.Processos(t, "infoProc", "tpProc", "nrProc", "codSusp",
                                   {"vlrCPSusp", "vlrRatSusp", "vlrSenarSusp"});
        Somar(cp, s[0]);
        Somar(rat, s[1]);
        Somar(senar, s[2]);
    }
    c.Total("vlrRecBrutaTotal", onde, Valor(estab, "vlrRecBrutaTotal"), receita,
            "vlrRecBruta dos tipos de comercialização");
    c.Total("vlrCPSuspTotal", onde, Valor(estab, "vlrCPSuspTotal"), cp,
            "vlrCPSusp dos processos (exceto indSusp 92)");
    c.Total("vlrRatSuspTotal", onde, Valor(estab, "vlrRatSuspTotal"), rat,
            "vlrRatSusp dos processos (exceto indSusp 92)");
    c.Total("vlrSenarSuspTotal", onde, Valor(estab, "vlrSenarSuspTotal"), senar,
            "vlrSenarSusp dos processos (exceto indSusp 92)");
}

void ConferirR2060(TConferencia& c, const xmlNode* estab) {
    const std::string onde = "do " + Estabelecimento(estab);
    const Centavos receitaTotal = Valor(estab, "vlrRecBrutaTotal");
    Centavos apurada = 0, suspensa = 0;
    for (const xmlNode* t : xml::Filhos(estab, "tipoCod")) {
        const std::string atividade = "da atividade " + xml::Valor(t, "codAtivEcon");
        const Centavos receita = Valor(t, "vlrRecBrutaAtiv");
        // An activity's gross revenue above the establishment total is reported without stopping
        // the remaining checks.
        if (receita > receitaTotal) {
            c.Erro(codigo::TotalDivergente, "vlrRecBrutaAtiv " + atividade + " (" +
                                                FormatarCentavos(receita) +
                                                ") é maior que vlrRecBrutaTotal " + onde + " (" +
                                                FormatarCentavos(receitaTotal) + ").");
        }
        Centavos exclusoes = 0, adicoes = 0;
        for (const xmlNode* a : xml::Filhos(t, "tipoAjuste")) {
            // tpAjuste 0 is a reduction; any other value counts as an addition.
            Somar(xml::Valor(a, "tpAjuste") == "0" ? exclusoes : adicoes, Valor(a, "vlrAjuste"));
        }
        const Centavos excRecBruta = Valor(t, "vlrExcRecBruta");
        const Centavos adicRecBruta = Valor(t, "vlrAdicRecBruta");
        c.Total("vlrExcRecBruta", atividade, excRecBruta, exclusoes,
                "vlrAjuste dos ajustes de redução");
        c.Total("vlrAdicRecBruta", atividade, adicRecBruta, adicoes,
                "vlrAjuste dos ajustes de adição");
        // The base is the activity's revenue plus the declared additions minus the declared
        // exclusions: 1000.00 + 50.00 - 200.00 requires vlrBcCPRB 850.00.
        c.Total("vlrBcCPRB", atividade, Valor(t, "vlrBcCPRB"), receita + adicRecBruta - excRecBruta,
                "vlrRecBrutaAtiv e vlrAdicRecBruta menos vlrExcRecBruta");
        Somar(apurada, Valor(t, "vlrCPRBapur"));
        Somar(suspensa,
              c.Processos(t, "infoProc", "tpProc", "nrProc", "codSusp", {"vlrCPRBSusp"})[0]);
    }
    c.Total("vlrCPApurTotal", onde, Valor(estab, "vlrCPApurTotal"), apurada,
            "vlrCPRBapur das atividades");
    c.Total("vlrCPRBSuspTotal", onde, Valor(estab, "vlrCPRBSuspTotal"), suspensa,
            "vlrCPRBSusp dos processos (exceto indSusp 92)");
}

void ConferirR3010(TConferencia& c, const xmlNode* estab) {
    const std::string onde = "do " + Estabelecimento(estab);
    Centavos receita = 0;
    // Boletim numbers seen so far in this event, used to flag repeats; a repeated boletim is still
    // summed.
    std::set<std::string> boletins;
    for (const xmlNode* b : xml::Filhos(estab, "boletim")) {
        const std::string nrBoletim = xml::Valor(b, "nrBoletim");
        if (!boletins.insert(nrBoletim).second) {
            c.Erro(codigo::BoletimDuplicado,
                   "O boletim " + nrBoletim + " aparece mais de uma vez no evento.");
        }
        for (const xmlNode* r : xml::Filhos(b, "receitaIngressos")) {
            const Centavos vlrTotal = Valor(r, "vlrTotal");
            Somar(receita, vlrTotal);
            const std::string vendidos = xml::Valor(r, "qtdeIngrVendidos");
            Centavos produto = 0;
            // "0" is prefixed so an empty quantity parses as zero. The multiplication in cents is
            // overflow-checked, and an overflow counts as a mismatch. For example, 3 tickets at
            // precoIndiv 25.00 (2500 cents) require vlrTotal 75.00 (7500).
            const bool cabe = !__builtin_mul_overflow(std::stoll("0" + vendidos),
                                                      Valor(r, "precoIndiv"), &produto);
            if (!cabe || produto != vlrTotal) {
                c.Erro(codigo::TotalDivergente,
                       "vlrTotal dos ingressos \"" + xml::Valor(r, "descIngr") + "\" do boletim " +
                           nrBoletim + " (" + FormatarCentavos(vlrTotal) +
                           ") difere de qtdeIngrVendidos x precoIndiv (" + vendidos + " x " +
                           xml::Valor(r, "precoIndiv") + ").");
            }
        }
        for (const xmlNode* o : xml::Filhos(b, "outrasReceitas")) {
            Somar(receita, Valor(o, "vlrReceita"));
        }
    }
    // The establishment's revenue total and its processes sit under receitaTotal, which is checked
    // against every boletim's sums.
    const xmlNode* total = xml::Filho(estab, "receitaTotal");
    c.Total("vlrReceitaTotal", onde, Valor(total, "vlrReceitaTotal"), receita,
            "vlrTotal dos ingressos e vlrReceita das outras receitas dos boletins");
    c.Total("vlrCPSuspTotal", onde, Valor(total, "vlrCPSuspTotal"),
            c.Processos(total, "infoProc", "tpProc", "nrProc", "codSusp", {"vlrCPSusp"})[0],
            "vlrCPSusp dos processos (exceto indSusp 92)");
}

// Any other type, closings and R-9000 among them, gets no content check.
void ConferirConteudo(TConferencia& c, const std::string& tipo, const xmlNode* evento) {
    if (tipo == "R-2010") {
        // R-2010 totals are checked for the provider group, and R-2020 totals for the taker group.
        const xmlNode* prest = Caminho(evento, {"infoServTom", "ideEstabObra", "idePrestServ"});
        ConferirNotas(c, prest, "do prestador " + xml::Valor(prest, "cnpjPrestador"));
    } else if (tipo == "R-2020") {
        const xmlNode* tom = Caminho(evento, {"infoServPrest", "ideEstabPrest", "ideTomador"});
        ConferirNotas(c, tom, "do tomador " + xml::Valor(tom, "nrInscTomador"));
    } else if (tipo == "R-2030") {
        ConferirRecursos(c, Caminho(evento, {"ideContri", "ideEstab"}), "recursosRec",
                         "cnpjOrigRecurso", "vlrTotalRec", "do recurso recebido de");
    } else if (tipo == "R-2040") {
        ConferirRecursos(c, Caminho(evento, {"ideContri", "ideEstab"}), "recursosRep",
                         "cnpjAssocDesp", "vlrTotalRep", "do repasse a");
    } else if (tipo == "R-2050") {
        ConferirR2050(c, Caminho(evento, {"infoComProd", "ideEstab"}));
    } else if (tipo == "R-2060") {
        ConferirR2060(c, Caminho(evento, {"infoCPRB", "ideEstab"}));
    } else if (tipo == "R-3010") {
        ConferirR3010(c, Caminho(evento, {"ideContri", "ideEstab"}));
    }
}

std::optional<TOperacaoProcesso> LerProcesso(const xmlNode* evento) {
    const xmlNode* info = xml::Filho(evento, "infoProcesso");
    // The first of inclusao, alteracao and exclusao present is read. With none present, the event
    // carries no operation.
    for (const char* nome : {"inclusao", "alteracao", "exclusao"}) {
        const xmlNode* op = xml::Filho(info, nome);
        if (op == nullptr) {
            continue;
        }
        TOperacaoProcesso p;
        p.Operacao = nome;
        const xmlNode* ide = xml::Filho(op, "ideProcesso");
        p.TpProc = xml::Valor(ide, "tpProc");
        p.NrProc = xml::Valor(ide, "nrProc");
        p.IniValid = xml::Valor(ide, "iniValid");
        p.FimValid = xml::Valor(ide, "fimValid");
        for (const xmlNode* s : xml::Filhos(ide, "infoSusp")) {
            p.Suspensoes.push_back({xml::Valor(s, "codSusp"), xml::Valor(s, "indSusp")});
        }
        // Only a novaValidade group marks a change of validity; without one, NovaValidade stays
        // false.
        if (const xmlNode* nova = xml::Filho(op, "novaValidade")) {
            p.NovaValidade = true;
            p.NovoIni = xml::Valor(nova, "iniValid");
            p.NovoFim = xml::Valor(nova, "fimValid");
        }
        return p;
    }
    return std::nullopt;
}

} // namespace

TIdentificacao Identificar(const std::string& tipo, const std::string& xmlTexto) {
    TIdentificacao id;
    // The XML is parsed here on its own. An unreadable document, or a root without children,
    // yields an empty identification.
    const xml::DocPtr doc = xml::Ler(xmlTexto);
    const xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    const auto filhos = xml::Filhos(raiz);
    if (filhos.empty()) {
        return id;
    }
    // The root's first child is taken as the event element.
    const xmlNode* evento = filhos.front();
    const xmlNode* estab = Caminho(evento, {"ideContri", "ideEstab"});
    // perApur is read for every type; the R-3010 and R-9000 branches overwrite it.
    id.Periodo = xml::Valor(evento, "ideEvento/perApur");
    if (tipo == "R-2010") {
        // An R-2010 is keyed by the works establishment plus the provider's CNPJ, and an R-2020 by
        // the provider establishment plus the taker.
        const xmlNode* obra = Caminho(evento, {"infoServTom", "ideEstabObra"});
        id.Chave = Inscricao(xml::Valor(obra, "tpInscEstab"), xml::Valor(obra, "nrInscEstab"),
                             "estabelecimento") +
                   " e prestador " + xml::Valor(obra, "idePrestServ/cnpjPrestador");
    } else if (tipo == "R-2020") {
        const xmlNode* prest = Caminho(evento, {"infoServPrest", "ideEstabPrest"});
        const xmlNode* tom = xml::Filho(prest, "ideTomador");
        id.Chave = Inscricao(xml::Valor(prest, "tpInscEstabPrest"),
                             xml::Valor(prest, "nrInscEstabPrest"), "estabelecimento") +
                   " e " +
                   Inscricao(xml::Valor(tom, "tpInscTomador"), xml::Valor(tom, "nrInscTomador"),
                             "tomador");
    } else if (tipo == "R-2030" || tipo == "R-2040") {
        id.Chave = Estabelecimento(estab);
    } else if (tipo == "R-2050") {
        id.Chave = Estabelecimento(Caminho(evento, {"infoComProd", "ideEstab"}));
    } else if (tipo == "R-2060") {
        id.Chave = Estabelecimento(Caminho(evento, {"infoCPRB", "ideEstab"}));
    } else if (tipo == "R-3010") {
        const std::string data = xml::Valor(evento, "ideEvento/dtApuracao");
        // An R-3010 is identified by day but belongs to the month: the first 7 characters of a
        // YYYY-MM-DD dtApuracao give its period, while the key keeps the whole date.
        id.Periodo = data.substr(0, 7);
        id.Chave = Estabelecimento(estab) + " e data " + data;
    } else if (tipo == "R-9000") {
        // The excluded event's period; an R-3010's comes as its day.
        id.Periodo = xml::Valor(evento, "infoExclusao/perApur").substr(0, 7);
    } else if (tipo == "R-1070") {
        // R-1070 gets no key, so ConferirRegras makes no key checks for it. Its operation feeds
        // TabelaDeProcessos instead.
        id.Processo = LerProcesso(evento);
    }
    return id;
}

std::vector<TOcorrencia> ConferirRegras(const TEventoRecebido& e, const TIdentificacao& novo,
                                        const std::vector<TVigente>& vigentes,
                                        const TVigente* retificado) {
    std::vector<TOcorrencia> ocorrencias;
    TConferencia c(vigentes, novo.Periodo, ocorrencias);
    // An empty period skips the closing checks.
    if (!novo.Periodo.empty()) {
        std::string fechamento;
        const bool fechado = Fechado(vigentes, novo.Periodo, fechamento);
        // R-2098 reopens a period, so it needs the period closed. Every other type, R-2099
        // included, needs it open.
        if (e.Tipo == "R-2098" && !fechado) {
            c.Erro(codigo::PeriodoAberto, "O período " + novo.Periodo +
                                              " não está fechado: não há R-2099 vigente a "
                                              "reabrir.");
        } else if (e.Tipo != "R-2098" && fechado) {
            c.Erro(codigo::PeriodoFechado,
                   "O período " + novo.Periodo + " está fechado (R-2099 recibo " + fechamento +
                       "): envie um R-2098 que o reabra antes de " +
                       (e.Tipo == "R-9000" ? "excluir eventos dele." : "enviar este evento."));
        }
    }
    if (!novo.Chave.empty()) {
        // A rectification must keep the period and key of the event it rectifies.
        if (retificado != nullptr) {
            const TIdentificacao& antes = retificado->Ident;
            if (antes.Periodo != novo.Periodo || antes.Chave != novo.Chave) {
                c.Erro(codigo::ChaveAlterada,
                       "A retificação não pode mudar a chave do evento: o recibo " +
                           retificado->Recibo + " é do período " + antes.Periodo + " (" +
                           antes.Chave + "), a retificação do período " + novo.Periodo + " (" +
                           novo.Chave + ").");
            }
        } else {
            // An original is refused once for each event in force with the same type, period and
            // key. The recibo in the message keeps each such occurrence distinct.
            for (const TVigente& v : vigentes) {
                if (v.Tipo == e.Tipo && v.Ident.Periodo == novo.Periodo &&
                    v.Ident.Chave == novo.Chave) {
                    c.Erro(codigo::ChaveDuplicada,
                           "Já existe um evento " + e.Tipo + " vigente do período " + novo.Periodo +
                               " para o " + novo.Chave + " (recibo " + v.Recibo +
                               "): retifique-o ou exclua-o em vez de enviar outro original.");
                }
            }
        }
    }
    // The content is read again from the event's own XML, independently of the identification
    // passed in.
    const xml::DocPtr doc = xml::Ler(e.Xml);
    const auto filhos = xml::Filhos(doc ? xmlDocGetRootElement(doc.get()) : nullptr);
    if (!filhos.empty()) {
        // An ErroValor from the content checks stops them. Occurrences already recorded stay, and
        // one over-limit occurrence is added.
        try {
            ConferirConteudo(c, e.Tipo, filhos.front());
        } catch (const ErroValor&) {
            c.Erro(codigo::TotalDivergente, "Os valores do evento somam além do limite do campo.");
        }
    }
    return ocorrencias;
}

} // namespace sandbox
