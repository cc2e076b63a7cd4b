#pragma once

#include "U_ClasseNegocio.h"
#include "U_Segredo.h"

// The taxpayer whose events the program produces; every other register hangs from one.
class TContribuinte : public TClasseNegocio {
public:
    explicit TContribuinte(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    // Establishments of the logged contributor (same CNPJ root).
    static TComandoSQL SQLComboContribuinte();
    // What can be chosen at login: head offices and natural persons of the account.
    static TComandoSQL SQLComboContribuinte(const QVariant& pIdContaCloud);
    static TComandoSQL SQLComboTabela8(int TipoInscricao);
    static TComandoSQL SQLComboDesoneracaoFolha(const QString& CodClassTrib);
    static TComandoSQL SQLComboAcordoIsenMulta(const QString& CodClassTrib);
    static QString SQLComboTipoInscricao();
    static QString SQLComboTipoEscrituracacao();
    static QString SQLComboSituacaoPJ();
    static QString SQLComboIndObra();
    static QString SQLComboIndCPRB();
    static QString SQLComboAmbienteReinf();
    static QString SQLComboTipoCertificado();
    // IND_CPRB of the logged contributor; 0 when null.
    static int RetornaIndicativoCPRB();

    // Sends a fixed test R-1000 signed with the certificate Chave and returns the service's
    // message. Path is the folder that holds "Token/EFD-Reinf/"; the PIN and the password may
    // come as the database keeps them. The component's errors propagate (EFiskor).
    static QString ValidaCertificado(const QString& Chave, const QString& CNPJ_Certificado,
                                     const QString& pin_certificado, const QString& Path,
                                     const QString& SenhaCertificado, qint64 IdContribuinte);
    // Where a certificate secret of a contributor row is kept (its column: SENHA_CERTIFICADO or
    // PIN_CERTIFICADO), as it is bound when encrypted.
    static Segredo::TLugar LugarSegredo(const QVariant& Conta, const QVariant& Contribuinte,
                                        const QString& Coluna);
    // Whether the message of ValidaCertificado accepts the certificate.
    static bool CertificadoAceito(const QString& Mensagem);
};
