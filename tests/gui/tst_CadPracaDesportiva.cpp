// The venue register: the state's municipalities only, both required, and the usual
// operations through the window.
#include "gui_teste.h"

#include "U_Alertas.h"
#include "U_CadPracaDesportiva.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>

namespace {

using GuiTeste::Clicar;
using GuiTeste::Digitar;
using GuiTeste::Escolher;

struct TJanela {
    QPointer<TF_CadPracaDesportiva> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadPracaDesportiva>(nullptr);
        F->resize(1000, 700);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    TF_CadPracaDesportiva* operator->() const { return F.data(); }
};

// The listing's row holding Texto, its visible cells joined with "|"; Selecionar clicks it.
QString LinhaDaGrade(TF_CadastroPadrao* F, const QString& Texto, bool Selecionar = false) {
    const QAbstractItemModel* m = F->GD_Cadastro->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celulas;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (!F->GD_Cadastro->isColumnHidden(c)) {
                celulas << m->index(r, c).data().toString();
            }
        }
        if (celulas.contains(Texto)) {
            if (Selecionar) {
                QTest::mouseClick(F->GD_Cadastro->viewport(), Qt::LeftButton, {},
                                  F->GD_Cadastro->visualRect(m->index(r, 1)).center());
            }
            return celulas.join(QLatin1Char('|'));
        }
    }
    return {};
}

QStringList Codigos(const TComboLookup* Combo) {
    QStringList Lista;
    for (int i = 0; i < Combo->count(); ++i) {
        Lista << Combo->itemData(i).toString().trimmed();
    }
    return Lista;
}

} // namespace

class TesteCadPracaDesportiva : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

    QString Gravado(qint64 Id, const QString& Colunas) const {
        return FBanco
            ->Gravado(QStringLiteral("SELECT %1 FROM tb_praca_desportiva WHERE id_contacloud = ? "
                                     "AND id_contribuinte = ? AND id_praca_desportiva = ?")
                          .arg(Colunas),
                      {FBanco->Demo().IdContaCloud, FBanco->Demo().IdContribuinte, Id})
            .toString();
    }
    int Municipios(const QString& UF) const {
        return FBanco
            ->Valor(QStringLiteral("SELECT count(*) FROM tb_municipio WHERE cod_municipio LIKE ?"),
                    {UF + QLatin1Char('%')})
            .toInt();
    }

private slots:
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // The municipality list follows the state chosen; a municipality of the state left behind
    // does not stay in the row. Confirmed, the venue is listed with the state's abbreviation
    // and the municipality's name.
    void inclusaoEstadoMunicipio() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        QVERIFY(Id > 0 && !F->E_Codigo->isEnabled());
        QCOMPARE(F->LC_MUNICIPIO->count(), 0);
        Digitar(F->E_Descricao, QStringLiteral("Arena do Litoral"));
        const QList<std::pair<int, QString>> Estados = {
            {35, QStringLiteral("SP")}, {53, QStringLiteral("DF")}, {33, QStringLiteral("RJ")}};
        for (const auto& [UF, Sigla] : Estados) {
            Escolher(F->LC_UF, UF);
            QCOMPARE(F->LC_UF->currentText(), Sigla);
            const QStringList Lista = Codigos(F->LC_MUNICIPIO);
            QCOMPARE(Lista.size(), Municipios(QString::number(UF)));
            for (const QString& m : Lista) {
                QVERIFY2(m.startsWith(QString::number(UF)), qPrintable(m));
            }
            // The municipality chosen under the former state is gone from the row.
            QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("COD_MUNICIPIO")).isNull());
            QCOMPARE(F->LC_MUNICIPIO->currentIndex(), -1);
            Escolher(F->LC_MUNICIPIO, Lista.constFirst());
        }
        Escolher(F->LC_MUNICIPIO, QStringLiteral("3304557"));
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id, QStringLiteral("des_praca_desportiva || '|' || cod_uf || '|' || "
                                            "cod_municipio")),
                 QStringLiteral("Arena do Litoral|33|3304557"));
        QCOMPARE(LinhaDaGrade(F.F, QStringLiteral("Arena do Litoral")),
                 QStringLiteral("%1|Arena do Litoral|RJ|%2")
                     .arg(Id)
                     .arg(FBanco
                              ->Valor(QStringLiteral("SELECT des_municipio FROM tb_municipio "
                                                     "WHERE cod_municipio = '3304557'"))
                              .toString()));

        // Alteration opens on the row's state with its municipalities.
        Alertas::FecharTodos();
        QVERIFY(!LinhaDaGrade(F.F, QStringLiteral("Arena do Litoral"), true).isEmpty());
        Clicar(F.F, F->A_Alterar);
        QCOMPARE(F->LC_UF->currentText(), QStringLiteral("RJ"));
        QCOMPARE(F->LC_MUNICIPIO->Valor().toString(), QStringLiteral("3304557"));
        QCOMPARE(F->LC_MUNICIPIO->count(), Municipios(QStringLiteral("33")));
        Digitar(F->E_Descricao, QStringLiteral("Arena Municipal"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Id, QStringLiteral("des_praca_desportiva || '|' || cod_municipio")),
                 QStringLiteral("Arena Municipal|3304557"));

        // Cancelar drops an alteration; Excluir takes the venue away.
        QVERIFY(!LinhaDaGrade(F.F, QStringLiteral("Arena Municipal"), true).isEmpty());
        Clicar(F.F, F->A_Alterar);
        Escolher(F->LC_UF, 35);
        Digitar(F->E_Descricao, QStringLiteral("NAO GRAVAR"));
        Clicar(F.F, F->A_Cancelar);
        QCOMPARE(F->TipoOperacao(), toBrowser);
        QCOMPARE(Gravado(Id, QStringLiteral("des_praca_desportiva || '|' || cod_uf")),
                 QStringLiteral("Arena Municipal|33"));
        QVERIFY(!LinhaDaGrade(F.F, QStringLiteral("Arena Municipal"), true).isEmpty());
        Clicar(F.F, F->A_Excluir);
        QVERIFY(F->E_Descricao->isReadOnly());
        GuiTeste::Fotografar(F.F, QStringLiteral("exclusao"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        QVERIFY(LinhaDaGrade(F.F, QStringLiteral("Arena Municipal")).isEmpty());
    }

    // A venue lacking its state or municipality would vanish from the list: refused with the
    // missing ones named together, the row kept as typed, nothing written.
    void estadoEMunicipioObrigatorios() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        const qint64 Id = F->E_Codigo->text().toLongLong();
        Digitar(F->E_Descricao, QStringLiteral("Ginasio Sem Endereco"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 (QStringList{GuiTeste::ErroGravacao(
                     QStringLiteral("Preencha os campos obrigatórios: \"UF\" e \"Município\"."))}));
        Alertas::FecharTodos();
        Escolher(F->LC_UF, 31);
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(), (QStringList{GuiTeste::ErroGravacao(QStringLiteral(
                                                "Preencha o campo obrigatório: \"Município\"."))}));
        GuiTeste::Fotografar(F.F, QStringLiteral("sem-municipio"));
        QCOMPARE(F->TipoOperacao(), toInclusao);
        QCOMPARE(F->E_Descricao->text(), QStringLiteral("Ginasio Sem Endereco"));
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("0"));
        Alertas::FecharTodos();
        Escolher(F->LC_MUNICIPIO, QStringLiteral("3106200"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(Gravado(Id, QStringLiteral("cod_uf || '|' || cod_municipio")),
                 QStringLiteral("31|3106200"));
    }

    // The demonstration's venue holds a show: the database refuses its exclusion, the window
    // says so and the venue stays.
    void exclusaoDeVenueComEspetaculo() {
        TJanela F;
        const qint64 Id = FBanco
                              ->Valor(QStringLiteral("SELECT min(id_praca_desportiva) FROM "
                                                     "tb_praca_desportiva WHERE id_contacloud = ?"),
                                      {FBanco->Demo().IdContaCloud})
                              .toLongLong();
        QVERIFY(!LinhaDaGrade(F.F, QStringLiteral("ESTÁDIO MUNICIPAL DE DEMONSTRAÇÃO"), true)
                     .isEmpty());
        Clicar(F.F, F->A_Excluir);
        QCOMPARE(F->LC_UF->currentText(), QStringLiteral("SP"));
        Clicar(F.F, F->A_Gravar);
        const QStringList Alertas = GuiTeste::TextosAlertas();
        QCOMPARE(Alertas.size(), 1);
        QVERIFY(Alertas.constFirst().startsWith(GuiTeste::ErroGravacao({})));
        QCOMPARE(F->TipoOperacao(), toExclusao);
        QCOMPARE(Gravado(Id, QStringLiteral("count(*)")), QStringLiteral("1"));
        Clicar(F.F, F->A_Cancelar);
        QVERIFY(!LinhaDaGrade(F.F, QStringLiteral("ESTÁDIO MUNICIPAL DE DEMONSTRAÇÃO")).isEmpty());
    }
};

VARELO_GUI_MAIN(TesteCadPracaDesportiva)
#include "tst_CadPracaDesportiva.moc"
