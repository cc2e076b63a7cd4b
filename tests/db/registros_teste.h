#pragma once

// The registers' tests: two accounts, contributors 10 and 11 of account 1 and 20 of account 2,
// the login on account 1 and contributor 10; a row of an entity's table built in a dataset
// (insert state) to run its validation on.

#include "U_ClasseNegocio.h"
#include "U_Segredo.h"

#include "banco_teste.h"

class RegistroTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_NO_THROW({
            CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
            CriarConta(2, QStringLiteral("b@x.com"), QStringLiteral("52998224725"));
            CriarContribuinte(1, 10);
            CriarContribuinte(1, 11);
            CriarContribuinte(2, 20);
            Exec(QStringLiteral("UPDATE tb_contribuinte SET ind_obrg_escrit = 0, "
                                "ind_deso_folha = 0, ind_acordo_isen_multa = 0, "
                                "ind_pessoa_juridica = 0"));
        });
        Logar(QStringLiteral("S"));
    }

    void Logar(const QString& admin, const QString& contribuinte = QStringLiteral("10")) {
        TDadosLogin login;
        login.IDContaCloud = QStringLiteral("1");
        login.IDUsuario = QStringLiteral("1");
        login.IDContribuinteLogado = contribuinte;
        login.CNPJContribuinteLogado = QStringLiteral("11222333000181");
        login.flg_is_Admin = admin;
        login.ChaveSegredos = ChaveConta();
        dados->SetDadosLogin(login);
    }

    // The data key the account step would have opened; one per process, as an account's is.
    static QByteArray ChaveConta() {
        static const QByteArray Chave = Segredo::NovaChave();
        return Chave;
    }

    // An empty dataset on the entity's table with one appended row holding Valores.
    std::unique_ptr<TDataSet> Linha(const TClasseNegocio& Entidade,
                                    const QVariantMap& Valores) const {
        auto ds = std::make_unique<TDataSet>(*dados);
        ds->SetSQL(QStringLiteral("SELECT t.* FROM ") + Entidade.NomeTabela() +
                   QStringLiteral(" t WHERE 1 = 0"));
        ds->SetUpdatingTable(Entidade.NomeTabela());
        ds->SetColunas(Entidade.Colunas());
        ds->SetKeyFields(Entidade.KeyFieldsNames());
        ds->Open();
        ds->Append();
        for (auto it = Valores.cbegin(); it != Valores.cend(); ++it) {
            ds->SetValue(it.key(), it.value());
        }
        return ds;
    }

    // The validation's message, or empty when the row passes.
    QString Validar(const TClasseNegocio& Entidade, const QVariantMap& Valores,
                    TTipoOperacao Operacao = toInclusao) const {
        auto ds = Linha(Entidade, Valores);
        try {
            Entidade.EfetuarPreValidacao(*ds, Operacao);
        } catch (const EValidacao& e) {
            return e.Mensagem();
        }
        return QString();
    }

    // A listing opened the way the register form opens it: one value of Coluna per row.
    QStringList Listar(const TClasseNegocio& Entidade, const QString& Coluna) const {
        TDataSet ds(*dados);
        Entidade.AbrirListagem(ds);
        ds.BuscarTodos();
        QStringList valores;
        for (int i = 0; i < ds.RecordCount(); ++i) {
            valores << ds.Value(i, ds.IndiceCampo(Coluna)).toString();
        }
        valores.sort();
        return valores;
    }
    QStringList Listar(const TComandoSQL& Comando, int Coluna = 0) const {
        TDataSet ds(*dados);
        AbrirComando(ds, Comando);
        ds.BuscarTodos();
        QStringList valores;
        for (int i = 0; i < ds.RecordCount(); ++i) {
            valores << ds.Value(i, Coluna).toString();
        }
        return valores;
    }
};

// Applies Mudancas to Base: a case of a validation table.
inline QVariantMap Com(QVariantMap Base, const QVariantMap& Mudancas) {
    for (auto it = Mudancas.cbegin(); it != Mudancas.cend(); ++it) {
        Base.insert(it.key(), it.value());
    }
    return Base;
}
