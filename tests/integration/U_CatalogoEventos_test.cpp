// The event catalogue against the real schema of both engines, and the lists read from it.
#include "U_CatalogoEventos.h"
#include "U_DescricaoLog.h"
#include "U_OperacoesEscrituracao.h"

#include "integracao_teste.h"

#include <QSet>

namespace {

class Catalogo : public IntegracaoTeste {};

// Every register table a row names exists, and every closing tick's column is a column of the
// log: a misspelt name would only show when a user closed a month.
TEST_P(Catalogo, nomes_do_banco_existem) {
    for (const CatalogoEventos::TEvento& e : CatalogoEventos::Todos()) {
        const QString Tabelas =
            QString::fromLatin1(e.Tabelas.data(), static_cast<qsizetype>(e.Tabelas.size()));
        for (const QString& Tabela : Tabelas.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            EXPECT_NO_THROW(Exec(QStringLiteral("select count(*) from ") + Tabela +
                                 QStringLiteral(" where 1 = 0")))
                << e.Codigo << " " << Tabela.toStdString();
        }
        if (!e.ColunaFechamento.empty()) {
            EXPECT_NO_THROW(
                Exec(QStringLiteral("select ") +
                     QString::fromLatin1(e.ColunaFechamento.data(),
                                         static_cast<qsizetype>(e.ColunaFechamento.size())) +
                     QStringLiteral(" from tb_log_integracao where 1 = 0")))
                << e.Codigo;
        }
    }
}

// One caption per event, used alike by the log list, the exclusion dialog and the pass; the
// exclusion list holds exactly the events R-9000 can exclude, in the catalogue's order.
TEST_P(Catalogo, um_rotulo_por_evento) {
    QSet<QString> Rotulos;
    for (const CatalogoEventos::TEvento& e : CatalogoEventos::Todos()) {
        const QString Rotulo = e.TextoRotulo();
        EXPECT_TRUE(Rotulo.startsWith(e.Nome() + QStringLiteral(" - "))) << Rotulo.toStdString();
        EXPECT_FALSE(Rotulos.contains(Rotulo)) << Rotulo.toStdString();
        Rotulos.insert(Rotulo);
        EXPECT_EQ(CatalogoEventos::Rotulo(e.Codigo), Rotulo);
    }
    EXPECT_EQ(CatalogoEventos::Rotulo(1234), QStringLiteral("Sem Descrição"));

    QStringList Excluiveis;
    for (const CatalogoEventos::TEvento* e : CatalogoEventos::Excluiveis()) {
        Excluiveis << e->TextoRotulo();
        EXPECT_NE(e->Gerador, nullptr) << e->Codigo;
    }
    EXPECT_EQ(TOperacoesEscrituracao::TiposEventoExclusao(), Excluiveis);
    EXPECT_EQ(Excluiveis.size(), 9);
    EXPECT_EQ(CatalogoEventos::Codigos(
                  CatalogoEventos::DaFamilia(2099, CatalogoEventos::TTipo::Periodico)),
              QStringLiteral("2010, 2020, 2030, 2040, 2050, 2060"));
}

INSTANCIAR_MOTORES(Catalogo);

// The log triggers and the catalogue describe the same events: each event the triggers write
// rows of is in the catalogue with its register table and the same key (no period, the month
// or the day), and each catalogue event with register tables has its triggers.
TEST(CatalogoEGatilhos, os_mesmos_eventos) {
    QSet<int> DosGatilhos;
    for (const DescricaoLog::TEvento& g : DescricaoLog::Eventos) {
        DosGatilhos.insert(g.Numero);
        const CatalogoEventos::TEvento* e = CatalogoEventos::Buscar(g.Numero);
        ASSERT_NE(e, nullptr) << g.Numero;
        EXPECT_NE(e->Tabelas.find(g.Registro), std::string_view::npos) << g.Numero;
        const CatalogoEventos::TChave Chave =
            g.Periodo == DescricaoLog::TPeriodo::Nenhum ? CatalogoEventos::TChave::Cadastro
            : g.Periodo == DescricaoLog::TPeriodo::Mes  ? CatalogoEventos::TChave::Mes
                                                        : CatalogoEventos::TChave::Dia;
        EXPECT_EQ(e->Chave, Chave) << g.Numero;
    }
    for (const CatalogoEventos::TEvento& e : CatalogoEventos::Todos()) {
        EXPECT_EQ(!e.Tabelas.empty(), DosGatilhos.contains(e.Codigo)) << e.Codigo;
    }
}

} // namespace
