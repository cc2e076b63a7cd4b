/*
 * Names the log row's states and encodes the allowed moves between them as data. Nomes maps each
 * TStatus to its flg_status text in both directions. Regras gives each transition a bitmask of
 * source states and a requirement on the "ENVIANDO" mark. Permitida checks that rule in memory,
 * and CondicaoSql renders the same rule as an SQL condition, so a check in C++ and the conditional
 * update agree.
 */
#include "U_EstadoLog.h"

#include <QStringList>

#include <array>

namespace EstadoLog {

namespace {

struct TNome {
    TStatus Status;
    const char* Texto;
};

// The texts must equal the flg_status values in the table. DeTexto compares exactly, so case
// matters.
constexpr std::array<TNome, 6> Nomes = {{{TStatus::Pendente, "PENDENTE"},
                                         {TStatus::Enviado, "ENVIADO"},
                                         {TStatus::EmProcessamento, "EMPROCESSAMENTO"},
                                         {TStatus::Processado, "PROCESSADO"},
                                         {TStatus::Erro, "ERRO"},
                                         {TStatus::Descartado, "DESCARTADO"}}};

// The enum's underlying values 0–5 become single bits: Pendente gives 1 and Erro gives 16.
constexpr unsigned Bit(TStatus s) {
    return 1U << static_cast<unsigned>(s);
}

// Whether the row must carry the send's mark, must not, or either.
enum class TMarca { Sem, Com, Indiferente };

struct TRegra {
    TTransicao Transicao;
    unsigned De; // bits of TStatus
    TMarca Marca;
};

// The whole machine: a transition not allowed here is never made.
constexpr std::array<TRegra, 8> Regras = {{
    {TTransicao::Aguardar, Bit(TStatus::Pendente), TMarca::Sem},
    {TTransicao::MarcarEnvio, Bit(TStatus::Pendente), TMarca::Indiferente},
    {TTransicao::DesfazerMarca, Bit(TStatus::Pendente), TMarca::Com},
    {TTransicao::RetomarMarca, Bit(TStatus::Pendente), TMarca::Com},
    {TTransicao::RegistrarEnvio, Bit(TStatus::Pendente), TMarca::Com},
    {TTransicao::RegistrarConsulta,
     Bit(TStatus::Enviado) | Bit(TStatus::EmProcessamento) | Bit(TStatus::Pendente),
     TMarca::Indiferente},
    {TTransicao::Descartar, Bit(TStatus::Pendente) | Bit(TStatus::Erro) | Bit(TStatus::Descartado),
     TMarca::Sem},
    {TTransicao::Reenviar, Bit(TStatus::Pendente) | Bit(TStatus::Erro) | Bit(TStatus::Descartado),
     TMarca::Sem},
}};

// Linear search over the eight rules.
const TRegra& Regra(TTransicao Transicao) {
    for (const TRegra& r : Regras) {
        if (r.Transicao == Transicao) {
            return r;
        }
    }
    return Regras.front(); // every transition has its rule (table above)
}

} // namespace

QString Texto(TStatus Status) {
    for (const TNome& n : Nomes) {
        if (n.Status == Status) {
            return QString::fromLatin1(n.Texto);
        }
    }
    // A null QString is returned only for a value outside the six in Nomes.
    return QString();
}

std::optional<TStatus> DeTexto(const QString& Texto) {
    for (const TNome& n : Nomes) {
        if (Texto == QLatin1String(n.Texto)) {
            return n.Status;
        }
    }
    // Any text not in Nomes, including lowercase "pendente", gives nullopt.
    return std::nullopt;
}

bool TextoProvisorio(const QString& StatusLog) {
    // Example: "AGUARDANDO: R-2099" is provisional, while "REENVIADO" and "SUCESSO" are not.
    return StatusLog == Enviando || StatusLog.startsWith(PrefixoAguardando);
}

bool Permitida(TTransicao Transicao, TStatus De, bool Marcada) {
    const TRegra& r = Regra(Transicao);
    // Example: Descartar allows 1 | 16 | 32 = 49. Processado is bit 8, and 49 & 8 = 0, so it is
    // refused.
    if ((r.De & Bit(De)) == 0) {
        return false;
    }
    // A query that takes over an abandoned mark records the answer on the marked row; any
    // other Pendente row has nothing to query.
    if (Transicao == TTransicao::RegistrarConsulta && De == TStatus::Pendente) {
        return Marcada;
    }
    // Sem requires an unmarked row and Com a marked one.
    return r.Marca == TMarca::Indiferente || (r.Marca == TMarca::Com) == Marcada;
}

QString CondicaoSql(TTransicao Transicao) {
    const TRegra& r = Regra(Transicao);
    QStringList De;
    for (const TNome& n : Nomes) {
        if ((r.De & Bit(n.Status)) != 0) {
            De << QStringLiteral("'%1'").arg(QLatin1String(n.Texto));
        }
    }
    // A null flg_status counts as PENDENTE. The source states follow Nomes order, so Descartar
    // gives "in ('PENDENTE', 'ERRO', 'DESCARTADO')".
    QString Condicao = QStringLiteral(" (coalesce(flg_status, 'PENDENTE') in (") +
                       De.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (r.Marca != TMarca::Indiferente) {
        // Sem uses coalesce so that a null mark counts as unmarked. Com uses plain equality, so a
        // null mark never passes.
        Condicao += r.Marca == TMarca::Com
                        ? QStringLiteral(" and flg_status_log = '")
                        : QStringLiteral(" and coalesce(flg_status_log, '') <> '");
        Condicao += Enviando + QLatin1Char('\'');
    }
    // The surrounding spaces and parentheses let callers concatenate the condition after "and".
    return Condicao + QStringLiteral(") ");
}

} // namespace EstadoLog
