/*
 * Declares the contributor maintenance window on top of TF_CadastroPadrao. Its public controls
 * cover three areas: the general data, a child-list frame for software houses, and the certificate
 * fields with an import button. The base class drives the window through the overridden hooks and
 * the include, change and save slots. Private handlers react to lookups closing, the EFR box being
 * clicked and the certificate type being chosen.
 */
#pragma once

#include "U_CadastroPadrao.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TEditData;
class TEditInscricao;
class TComboLookup;
class TFRM_Filhos;

// The contributors of the account: general data, their software houses and the certificate
// their events are signed with.
class TF_CadContribuinte : public TF_CadastroPadrao {
    Q_OBJECT

public:
    // The certificate passed the test, or the row already had a certificate key.
    bool CertificadoValido = false;

    QWidget* TS_SoftHouse = nullptr;
    QWidget* TS_Certificado = nullptr;

    TComboLookup* LC_TIPO_INSCRICAO = nullptr;
    TEditInscricao* E_NumInscricao = nullptr;
    QLineEdit* E_NomeContribuinte = nullptr;
    TComboLookup* LC_CLASSIF_TRIB = nullptr;
    TComboLookup* LC_IND_OBRG_ESCRIT = nullptr;
    TComboLookup* LC_IND_DESO_FOLHA = nullptr;
    TComboLookup* LC_IND_ACORDO_ISEN_MULTA = nullptr;
    TComboLookup* LC_IND_PESSOA_JURIDICA = nullptr;
    TComboLookup* LC_IND_OBRA = nullptr;
    TComboLookup* LC_IND_CPRB = nullptr;
    QLineEdit* E_NomeContato = nullptr;
    QLineEdit* E_CPFContato = nullptr;
    QLineEdit* E_FoneFixo = nullptr;
    QLineEdit* E_FoneCelular = nullptr;
    QLineEdit* E_EmailContato = nullptr;
    QCheckBox* CB_EFR = nullptr;
    TEditInscricao* E_CNPJ_EFR = nullptr;
    TComboLookup* LC_AMBIENTE_REINF = nullptr;
    TEditData* E_DtaInicioObrigacao = nullptr;
    TEditData* E_DtaFinalObrigacao = nullptr;

    TFRM_Filhos* FRM_SoftHouse = nullptr;

    TComboLookup* LC_TIPO_CERTIFICADO = nullptr;
    QLineEdit* E_ChaveCertificado = nullptr;
    QLineEdit* E_CNPJCertificado = nullptr;
    QLineEdit* E_RazaoCertificado = nullptr;
    QLineEdit* E_ValidadeCertificado = nullptr;
    QLineEdit* E_PinCertificado = nullptr;
    QLineEdit* E_SenhaCertificado = nullptr;
    QPushButton* B_ImportarCertificado = nullptr;

public slots:
    void A_IncluirExecute() override;
    void A_AlterarExecute() override;
    void A_GravarExecute() override;

protected:
    // Protected, and TF_CadastroPadrao is declared a friend below, so only the base class and this
    // class can create the window.
    explicit TF_CadContribuinte(QWidget* Awoner);
    // These are the hooks the base class calls: form setup, opening the auxiliary lookups, wiring
    // the child frames, and listing the child frames that FilhosAExcluir hands back.
    void ConfigurarFormulario() override;
    void AbrirDataSetsAuxiliares() override;
    void MontarDetalhes() override;
    QList<TFRM_Filhos*> FilhosAExcluir() const override;

    friend class TF_CadastroPadrao;

private:
    void MontarDadosGerais();
    void MontarCertificado();
    // What the row being maintained decides about the controls and the dependent lists.
    void AjustarPelaLinha();
    void TipoInscricaoFechado();
    void ClassificacaoFechada();
    void EFRClicado(bool Marcado);
    void TipoCertificadoFechado();
    void B_ImportarCertificadoClick();
    void AtualizarBotaoCertificado();
    bool Editando() const;
};
