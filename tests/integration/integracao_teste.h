#pragma once

// The generators' tests: account 1 with user 1 ("USUARIO TESTE") and contributor 10 linked to
// the account's software house 1, logged in on contributor 10; the log rows the triggers made
// while the fixture was built are removed, so each test starts from an empty log.

#include "U_ReinfIntegracaoBase.h"
#include "U_Segredo.h"

#include "db/banco_teste.h"

#include <QStringList>

#include <initializer_list>

class IntegracaoTeste : public BancoTeste {
protected:
    void SetUp() override {
#ifdef FISKOR_TESTE_LIB
        qputenv("VARELO_FISKOR_LIB", FISKOR_TESTE_LIB);
#endif
#ifdef FISKOR_TESTE_BIN
        qputenv("VARELO_PASTA_COMPONENTE", FISKOR_TESTE_BIN);
#endif
        BancoTeste::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CriarEsquema();
        ASSERT_NO_THROW({
            CriarConta(1, QStringLiteral("a@x.com"), QStringLiteral("11144477735"));
            Exec(QStringLiteral("INSERT INTO tb_usuario (id_contacloud, id_usuario, nome_usuario, "
                                "email_usuario, flg_is_admin) VALUES (1, 1, 'USUARIO TESTE', "
                                "'u@x.com', 'S')"));
            CriarContribuinte(1, 10);
            Exec(QStringLiteral(
                "UPDATE tb_contribuinte SET num_inscricao = '11222333000181', "
                "ind_obrg_escrit = 0, ind_deso_folha = 0, ind_acordo_isen_multa = 0, "
                "ind_pessoa_juridica = 0, cpf_contato = '11144477735', "
                "email_contato = 'contato@x.com' WHERE id_contacloud = 1 AND id_contribuinte = "
                "10"));
            Exec(QStringLiteral("INSERT INTO tb_contrib_softhouse (id_contacloud, id_contribuinte, "
                                "id_soft_house) VALUES (1, 10, 1)"));
        });
        Logar();
        LimparLog();
    }

    void Logar(const QString& Contribuinte = QStringLiteral("10"),
               const QString& Cnpj = QStringLiteral("11222333000181")) {
        TDadosLogin login;
        login.IDContaCloud = QStringLiteral("1");
        login.IDUsuario = QStringLiteral("1");
        login.NomeUsuario = QStringLiteral("USUARIO TESTE");
        login.IDContribuinteLogado = Contribuinte;
        login.CNPJContribuinteLogado = Cnpj;
        login.flg_is_Admin = QStringLiteral("S");
        login.ChaveSegredos = ChaveConta();
        dados->SetDadosLogin(login);
    }

    // The data key the account step would have opened; one per process, as an account's is.
    static QByteArray ChaveConta() {
        static const QByteArray Chave = Segredo::NovaChave();
        return Chave;
    }
    // A certificate secret as the contributor register stores it, in that row and column.
    static QString Cifrado(const QString& Texto,
                           const QString& Coluna = QStringLiteral("SENHA_CERTIFICADO"),
                           qint64 Contribuinte = 10) {
        return Segredo::Cifrar(ChaveConta(), Texto, {1, Contribuinte, Coluna});
    }

    void LimparLog() const {
        Exec(QStringLiteral("DELETE FROM tb_log_integracao_eventos"));
        Exec(QStringLiteral("DELETE FROM tb_log_integracao"));
    }

    // A log row as the triggers or the dialogs leave it; returns its id_log.
    qint64 InserirLog(int Tipo, qint64 IdRegistro,
                      const QString& TipoAlteracao = QStringLiteral("I"),
                      const QVariant& DtaApuracao = QVariant(),
                      const QVariant& Status = QStringLiteral("PENDENTE"), int Ambiente = 2,
                      int Contribuinte = 10) const {
        const qint64 Id = dados->ProximoValor(QStringLiteral("SEQ_LOG_INTEGRACAO"));
        Exec(
            QStringLiteral("INSERT INTO tb_log_integracao (id_contacloud, id_contribuinte, id_log, "
                           "id_registro, tipo_id_registro, tipo_alteracao, dta_apuracao_doc, "
                           "ambiente_reinf, flg_status, id_usuario) "
                           "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {Contribuinte, Id, IdRegistro, Tipo, TipoAlteracao,
             DtaApuracao.isValid() ? DtaApuracao : QVariant(QMetaType(QMetaType::QDate)), Ambiente,
             Status.isValid() ? Status : QVariant(QMetaType(QMetaType::QString))});
        return Id;
    }

    // A generator set up as the driver sets it: login account and contributor, user 1.
    void Preparar(TReinfIntegracaoBase& Gerador, int Contribuinte = 10) const {
        Gerador.SetIdContaCloud(1);
        Gerador.SetIdContribuinte(Contribuinte);
        Gerador.SetIdUsuario(1);
    }

    template <class Gerador> QString TX2DoLog(qint64 IdLog, int Contribuinte = 10) {
        Gerador g(*dados);
        Preparar(g, Contribuinte);
        return g.TX2DoLog(IdLog);
    }

    // The TX2 text of Linhas as the generators write it.
    static QString TX2(std::initializer_list<QString> Linhas) {
        QStringList l(Linhas);
        return l.join(QStringLiteral("\n\r"));
    }
    static QString TX2(const QStringList& Linhas) {
        return Linhas.join(QStringLiteral("\n\r"));
    }
};
