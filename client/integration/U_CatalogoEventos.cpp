#include "U_CatalogoEventos.h"

#include "U_ReinfIntegracaoR1000.h"
#include "U_ReinfIntegracaoR1070.h"
#include "U_ReinfIntegracaoR2010.h"
#include "U_ReinfIntegracaoR2020.h"
#include "U_ReinfIntegracaoR2030.h"
#include "U_ReinfIntegracaoR2040.h"
#include "U_ReinfIntegracaoR2050.h"
#include "U_ReinfIntegracaoR2060.h"
#include "U_ReinfIntegracaoR2098.h"
#include "U_ReinfIntegracaoR2099.h"
#include "U_ReinfIntegracaoR3010.h"
#include "U_ReinfIntegracaoR9000.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace CatalogoEventos {

namespace {

// One instantiation per generator class gives an ordinary function pointer that matches TFabrica.
// This lets a constexpr table hold factories, because a captureless template function is a
// constant expression.
template <class TGerador> std::unique_ptr<TReinfIntegracaoBase> Criar(TDM_Dados& Dados) {
    return std::make_unique<TGerador>(Dados);
}

// Both layout bits set (1 | 2 = 3). The totals rows below carry only Leiaute1_4 (1).
constexpr unsigned Ambos = Leiaute1_4 | Leiaute2_1;

// The month's register rows of a periodic event, for the closing's ticks. See also the log
// triggers (database/), which decide from the same columns which event a change makes.
#define DOCUMENTOS_DO_MES(FLAG)                                                                    \
    "select count(1) from tb_docto_fiscal_cab c "                                                  \
    " where c.id_contacloud = :conta and c.id_contribuinte = :contribuinte "                       \
    "   and c.flg_tomado_prestado = '" FLAG "' and to_char(c.dta_emissao, 'MMYYYY') = :mes"
// Counts detail rows joined to their header on the three key columns, so the month is taken from
// d.dta_lancamento of each detail row. TIPO is spliced by literal concatenation: "1" feeds R-2030
// and "2" feeds R-2040.
#define RECURSOS_DO_MES(TIPO)                                                                      \
    "select count(1) from tb_recurso_cab c "                                                       \
    " inner join tb_recurso_det d on d.id_contacloud = c.id_contacloud "                           \
    "   and d.id_contribuinte = c.id_contribuinte and d.id_recurso = c.id_recurso "                \
    " where c.id_contacloud = :conta and c.id_contribuinte = :contribuinte "                       \
    "   and c.flg_tprecurso = '" TIPO "' and to_char(d.dta_lancamento, 'MMYYYY') = :mes"

constexpr std::array Catalogo = {
    TEvento{1000, "R-1000 - Contribuinte", TTipo::Tabela, TChave::Cadastro, 0,
            "tb_contribuinte, tb_contrib_softhouse, tb_soft_house", Ambos, "", "",
            &Criar<TReinfIntegracaoR1000>},
    TEvento{1070, "R-1070 - Processo Administrativo/Judicial", TTipo::Tabela, TChave::Cadastro, 0,
            "tb_proc_adm_jud, tb_info_susp", Ambos, "", "", &Criar<TReinfIntegracaoR1070>},
    TEvento{2010, "R-2010 - Serviços Tomados", TTipo::Periodico, TChave::Mes, 2099,
            "tb_docto_fiscal_cab, tb_docto_fiscal_det, tb_docto_fiscal_proc, tb_participante",
            Ambos, "flg_r2010", DOCUMENTOS_DO_MES("T"), &Criar<TReinfIntegracaoR2010>},
    TEvento{2020, "R-2020 - Serviços Prestados", TTipo::Periodico, TChave::Mes, 2099,
            "tb_docto_fiscal_cab, tb_docto_fiscal_det, tb_docto_fiscal_proc, tb_participante",
            Ambos, "flg_r2020", DOCUMENTOS_DO_MES("P"), &Criar<TReinfIntegracaoR2020>},
    TEvento{2030, "R-2030 - Recursos Recebidos Assoc. Desportiva", TTipo::Periodico, TChave::Mes,
            2099, "tb_recurso_cab, tb_recurso_det, tb_recurso_proc", Ambos, "flg_r2030",
            RECURSOS_DO_MES("1"), &Criar<TReinfIntegracaoR2030>},
    TEvento{2040, "R-2040 - Recursos Repassados Assoc. Desportiva", TTipo::Periodico, TChave::Mes,
            2099, "tb_recurso_cab, tb_recurso_det, tb_recurso_proc", Ambos, "flg_r2040",
            RECURSOS_DO_MES("2"), &Criar<TReinfIntegracaoR2040>},
    TEvento{2050, "R-2050 - Com. Produção Rural/Agricola", TTipo::Periodico, TChave::Mes, 2099,
            "tb_comer_prod_rural, tb_info_comercializacao, tb_info_comer_processo", Ambos,
            "flg_r2050",
            "select count(1) from tb_comer_prod_rural c "
            " where c.id_contacloud = :conta and c.id_contribuinte = :contribuinte "
            "   and to_char(c.data, 'MMYYYY') = :mes",
            &Criar<TReinfIntegracaoR2050>},
    TEvento{2060, "R-2060 - Contribuição Previdenciária Sobre Receita Bruta", TTipo::Periodico,
            TChave::Mes, 2099, "tb_receita_bruta, tb_receita_bruta_ajustes, tb_receita_bruta_proc",
            Ambos, "flg_r2060",
            "select count(1) from tb_receita_bruta c "
            " where c.id_contacloud = :conta and c.id_contribuinte = :contribuinte "
            "   and to_char(c.dta_lancamento, 'MMYYYY') = :mes",
            &Criar<TReinfIntegracaoR2060>},
    TEvento{2098, "R-2098 - Reabertura de Eventos Periódicos", TTipo::Reabertura, TChave::Mes, 2099,
            "", Ambos, "", "", &Criar<TReinfIntegracaoR2098>},
    TEvento{2099, "R-2099 - Fechamento de Eventos Periódicos", TTipo::Fechamento, TChave::Mes, 2099,
            "", Ambos, "", "", &Criar<TReinfIntegracaoR2099>},
    TEvento{3010, "R-3010 - Receita de Espetáculo Desportivo", TTipo::Periodico, TChave::Dia, 0,
            "tb_espetaculo_desportivo, tb_ingresso_desportivo, tb_outras_rectas_desp, "
            "tb_espetaculo_desportivo_proc",
            Ambos, "", "", &Criar<TReinfIntegracaoR3010>},
    TEvento{9000, "R-9000 - Exclusão de Eventos", TTipo::Exclusao, TChave::Recibo, 0, "", Ambos, "",
            "", &Criar<TReinfIntegracaoR9000>},
    TEvento{5001, "R-5001 - Informações por Evento", TTipo::Totalizador, TChave::Recibo, 0, "",
            Leiaute1_4, "", "", nullptr},
    TEvento{5011, "R-5011 - Informações consolidados por Período", TTipo::Totalizador, TChave::Mes,
            0, "", Leiaute1_4, "", "", nullptr},
};

#undef DOCUMENTOS_DO_MES
#undef RECURSOS_DO_MES

// Compares every pair at compile time. Buscar returns the first match, so a duplicate code would
// hide its later row.
consteval bool CodigosUnicos() {
    for (std::size_t i = 0; i < Catalogo.size(); ++i) {
        for (std::size_t j = i + 1; j < Catalogo.size(); ++j) {
            if (Catalogo[i].Codigo == Catalogo[j].Codigo) {
                return false;
            }
        }
    }
    return true;
}
static_assert(CodigosUnicos(), "an event appears once in the catalogue");

// A family names its own closing, and the closing is listed after every event it waits for:
// the pass then sends the month's events before the closing that totals them.
consteval bool FamiliasAntesDoFechamento() {
    // Example: 2010 at index 2 names family 2099, which is found at index 9; 9 >= 2 holds. A
    // family code with no Fechamento row leaves the flag false and fails the assertion.
    for (std::size_t i = 0; i < Catalogo.size(); ++i) {
        const TEvento& e = Catalogo[i];
        if (e.Familia == 0) {
            continue;
        }
        bool Fechamento = false;
        for (std::size_t j = 0; j < Catalogo.size(); ++j) {
            if (Catalogo[j].Codigo == e.Familia && Catalogo[j].Tipo == TTipo::Fechamento) {
                // The equality case covers the closing itself, because 2099 names its own code as
                // its family. If several rows matched, the last one would decide.
                Fechamento = j >= i;
            }
        }
        if (!Fechamento) {
            return false;
        }
    }
    return true;
}
static_assert(FamiliasAntesDoFechamento(), "a family's events come before its closing");

// Only periodic events of a family carry a closing tick, and each of them does.
consteval bool MarcasDoFechamento() {
    for (const TEvento& e : Catalogo) {
        // A family periodic row needs both texts. Any other row fails if it carries both.
        const bool Marca = !e.ColunaFechamento.empty() && !e.SqlMovimento.empty();
        const bool DeveTer = e.Tipo == TTipo::Periodico && e.Familia != 0;
        if (Marca != DeveTer) {
            return false;
        }
    }
    return true;
}
static_assert(MarcasDoFechamento(), "the periodic events of a family carry the closing's tick");

} // namespace

QString TEvento::Nome() const {
    // Example: 2010 gives "R-2010". EventosDoPeriodo uses this text as its map key.
    return QStringLiteral("R-%1").arg(Codigo);
}

QString TEvento::TextoRotulo() const {
    // The view's size is passed explicitly rather than relying on a terminator. The text is
    // decoded as UTF-8 because the captions contain accented letters.
    return QString::fromUtf8(Rotulo.data(), static_cast<qsizetype>(Rotulo.size()));
}

std::span<const TEvento> Todos() {
    return Catalogo;
}

const TEvento* Buscar(int Codigo) {
    const auto It = std::find_if(Catalogo.cbegin(), Catalogo.cend(),
                                 [Codigo](const TEvento& e) { return e.Codigo == Codigo; });
    // The pointer points into the static array, so callers may keep it.
    return It == Catalogo.cend() ? nullptr : &*It;
}

QString Rotulo(int Codigo) {
    const TEvento* e = Buscar(Codigo);
    // A code outside the table, such as 5012, gets the fixed placeholder caption.
    return e == nullptr ? QStringLiteral("Sem Descrição") : e->TextoRotulo();
}

QList<const TEvento*> DaFamilia(int Familia, TTipo Tipo) {
    QList<const TEvento*> Lista;
    for (const TEvento& e : Catalogo) {
        // The Familia != 0 guard makes DaFamilia(0, …) empty rather than every event without a
        // family. DaFamilia(2099, Periodico) gives 2010, 2020, 2030, 2040, 2050 and 2060, and
        // DaFamilia(2099, Reabertura) gives 2098.
        if (Familia != 0 && e.Familia == Familia && e.Tipo == Tipo) {
            Lista << &e;
        }
    }
    return Lista;
}

QList<const TEvento*> Excluiveis() {
    QList<const TEvento*> Lista;
    for (const TEvento& e : Catalogo) {
        // Tabela and Periodico rows qualify: 1000, 1070, 2010–2060 and 3010.
        if (e.Excluivel()) {
            Lista << &e;
        }
    }
    return Lista;
}

QString ColunasFechamento(const QString& Alias) {
    QString Texto;
    for (const TEvento& e : Catalogo) {
        // With alias "l" this yields ", l.flg_r2010, … , l.flg_r2060". The leading comma lets the
        // caller append it after its own column list. Latin-1 is enough for ASCII column names.
        if (!e.ColunaFechamento.empty()) {
            Texto += QStringLiteral(", ") + Alias + QLatin1Char('.') +
                     QString::fromLatin1(e.ColunaFechamento.data(),
                                         static_cast<qsizetype>(e.ColunaFechamento.size()));
        }
    }
    return Texto;
}

QString Codigos(const QList<const TEvento*>& Eventos) {
    QStringList Lista;
    for (const TEvento* e : Eventos) {
        // QString::number gives digits only, joined by ", ". An empty list yields an empty string.
        Lista << QString::number(e->Codigo);
    }
    return Lista.join(QStringLiteral(", "));
}

} // namespace CatalogoEventos
