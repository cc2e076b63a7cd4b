/*
 * Builds the contributor form: general data with contact and responsible-entity groups, a
 * software-house child tab and a digital-certificate tab, all bound to the maintenance dataset.
 * Closing a lookup or clicking the EFR box runs a handler that reopens dependent lists, clears
 * fields that no longer apply and enables controls. The inscription type drives the classification
 * list and the legal-entity situation; the classification drives the payroll and fine lists and
 * the EFR box. AjustarPelaLinha applies the same rules to a stored row. CertificadoValido comes
 * from the stored key or the certificate test, and saving needs it to be true.
 */
#include "U_CadContribuinte.h"

#include "U_CadContrib_SoftHouse.h"
#include "U_ConfiguracaoIntegracao.h"
#include "U_Contrib_SoftHouse.h"
#include "U_Contribuinte.h"
#include "U_DMDados.h"
#include "U_Dialogos.h"
#include "U_FrameFilhos.h"
#include "U_SelecaoCertificado.h"
#include "U_SoftHouse.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Creates a plain edit limited to Tamanho characters.
QLineEdit* NovoEdit(QWidget* Pai, const char* Nome, int Tamanho) {
    auto* e = new QLineEdit(Pai);
    e->setObjectName(QString::fromLatin1(Nome));
    e->setMaxLength(Tamanho);
    return e;
}

TComboLookup* NovoCombo(QWidget* Pai, const char* Nome) {
    auto* c = new TComboLookup(Pai);
    c->setObjectName(QString::fromLatin1(Nome));
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(30);
    return c;
}

// Null becomes an empty string and anything else its trimmed text, so comparisons such as == "S"
// ignore surrounding spaces.
QString Texto(const QVariant& Valor) {
    return Valor.isNull() ? QString() : Valor.toString().trimmed();
}

} // namespace

// The certificate tab is built last and added with addTab, so it comes after the software-house
// tab.
TF_CadContribuinte::TF_CadContribuinte(QWidget* Awoner) : TF_CadastroPadrao(Awoner) {
    setObjectName(QStringLiteral("F_CadContribuinte"));
    MontarDadosGerais();

    const TAbaFilhos abaSoftHouse =
        NovaAbaFilhos(PC_Dados, QStringLiteral("TS_SoftHouse"), QStringLiteral("Software House"),
                      QStringLiteral("FRM_SoftHouse"), QStringLiteral("Lista de Software House"));
    TS_SoftHouse = abaSoftHouse.Aba;
    FRM_SoftHouse = abaSoftHouse.Frame;

    MontarCertificado();
}

void TF_CadContribuinte::MontarDadosGerais() {
    auto* layout = new QVBoxLayout(TS_DadosGerais);

    auto* gc = new QGroupBox(QStringLiteral(" Contribuinte "), TS_DadosGerais);
    gc->setObjectName(QStringLiteral("GB_Contribuinte"));
    auto* fc = new QFormLayout(gc);
    LC_TIPO_INSCRICAO = NovoCombo(gc, "LC_TIPO_INSCRICAO");
    E_NumInscricao = new TEditInscricao(TEditInscricao::TTipo::Nenhum, gc);
    E_NumInscricao->setObjectName(QStringLiteral("E_NumInscricao"));
    E_NomeContribuinte = NovoEdit(gc, "E_NomeContribuinte", 200);
    LC_CLASSIF_TRIB = NovoCombo(gc, "LC_CLASSIF_TRIB");
    LC_IND_OBRG_ESCRIT = NovoCombo(gc, "LC_IND_OBRG_ESCRIT");
    LC_IND_DESO_FOLHA = NovoCombo(gc, "LC_IND_DESO_FOLHA");
    LC_IND_ACORDO_ISEN_MULTA = NovoCombo(gc, "LC_IND_ACORDO_ISEN_MULTA");
    LC_IND_PESSOA_JURIDICA = NovoCombo(gc, "LC_IND_PESSOA_JURIDICA");
    LC_IND_OBRA = NovoCombo(gc, "LC_IND_OBRA");
    LC_IND_CPRB = NovoCombo(gc, "LC_IND_CPRB");
    LC_AMBIENTE_REINF = NovoCombo(gc, "LC_AMBIENTE_REINF");
    E_DtaInicioObrigacao = new TEditData(QStringLiteral("dd/MM/yyyy"), gc);
    E_DtaInicioObrigacao->setObjectName(QStringLiteral("E_DtaInicioObrigacao"));
    E_DtaFinalObrigacao = new TEditData(QStringLiteral("dd/MM/yyyy"), gc);
    E_DtaFinalObrigacao->setObjectName(QStringLiteral("E_DtaFinalObrigacao"));
    // The casts give the initializer list one element type, since the three widgets have different
    // classes.
    for (QWidget* e :
         {static_cast<QWidget*>(E_NumInscricao), static_cast<QWidget*>(E_DtaInicioObrigacao),
          static_cast<QWidget*>(E_DtaFinalObrigacao)}) {
        e->setMaximumWidth(180);
    }
    fc->addRow(QStringLiteral("Tipo de Inscrição:"), LC_TIPO_INSCRICAO);
    fc->addRow(QStringLiteral("Nº Inscrição:"), E_NumInscricao);
    fc->addRow(QStringLiteral("Nome:"), E_NomeContribuinte);
    fc->addRow(QStringLiteral("Classificação Tributária:"), LC_CLASSIF_TRIB);
    fc->addRow(QStringLiteral("Escrituração Contábil na ECD:"), LC_IND_OBRG_ESCRIT);
    fc->addRow(QStringLiteral("Desoneração Folha Pagamento:"), LC_IND_DESO_FOLHA);
    fc->addRow(QStringLiteral("Acordo internacional isenção multa:"), LC_IND_ACORDO_ISEN_MULTA);
    fc->addRow(QStringLiteral("Situação Pessoa Jurídica:"), LC_IND_PESSOA_JURIDICA);
    fc->addRow(QStringLiteral("Indicativo de Obra:"), LC_IND_OBRA);
    fc->addRow(QStringLiteral("Indicativo CPRB:"), LC_IND_CPRB);
    fc->addRow(QStringLiteral("Ambiente EFD-Reinf:"), LC_AMBIENTE_REINF);
    fc->addRow(QStringLiteral("Início da Obrigatoriedade:"), E_DtaInicioObrigacao);
    fc->addRow(QStringLiteral("Fim da Obrigatoriedade:"), E_DtaFinalObrigacao);
    layout->addWidget(gc);

    auto* gt = new QGroupBox(QStringLiteral(" Contato "), TS_DadosGerais);
    gt->setObjectName(QStringLiteral("GB_Contato"));
    auto* ft = new QFormLayout(gt);
    E_NomeContato = NovoEdit(gt, "E_NomeContato", 70);
    E_CPFContato = NovoEdit(gt, "E_CPFContato", 11);
    // The layout takes up to 13 digits (a carrier or country code before the area code).
    E_FoneFixo = new TEditTelefone(13, gt);
    E_FoneFixo->setObjectName(QStringLiteral("E_FoneFixo"));
    E_FoneCelular = new TEditTelefone(13, gt);
    E_FoneCelular->setObjectName(QStringLiteral("E_FoneCelular"));
    E_EmailContato = NovoEdit(gt, "E_EmailContato", 60);
    for (QLineEdit* e : {E_CPFContato, E_FoneFixo, E_FoneCelular}) {
        e->setMaximumWidth(180);
    }
    ft->addRow(QStringLiteral("Nome:"), E_NomeContato);
    ft->addRow(QStringLiteral("CPF:"), E_CPFContato);
    ft->addRow(QStringLiteral("Telefone Fixo:"), E_FoneFixo);
    ft->addRow(QStringLiteral("Telefone Celular:"), E_FoneCelular);
    ft->addRow(QStringLiteral("E-mail:"), E_EmailContato);
    layout->addWidget(gt);

    auto* ge = new QGroupBox(QStringLiteral(" Ente Federativo Responsável "), TS_DadosGerais);
    ge->setObjectName(QStringLiteral("GB_EFR"));
    auto* fe = new QFormLayout(ge);
    CB_EFR = new QCheckBox(QStringLiteral("É EFR?"), ge);
    CB_EFR->setObjectName(QStringLiteral("CB_EFR"));
    // The EFR box and CNPJ start disabled. ClassificacaoFechada, AjustarPelaLinha and EFRClicado
    // enable them according to the row.
    CB_EFR->setEnabled(false);
    E_CNPJ_EFR = new TEditInscricao(TEditInscricao::TTipo::CNPJ, ge);
    E_CNPJ_EFR->setObjectName(QStringLiteral("E_CNPJ_EFR"));
    E_CNPJ_EFR->setMaximumWidth(180);
    E_CNPJ_EFR->setEnabled(false);
    fe->addRow(CB_EFR);
    fe->addRow(QStringLiteral("CNPJ EFR:"), E_CNPJ_EFR);
    layout->addWidget(ge);
    layout->addStretch();

    // With the 11-character limit set above, the contact CPF holds at most 11 digits.
    AceitarSomenteDigitos(E_CPFContato);

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(LC_TIPO_INSCRICAO, QStringLiteral("TIPO_INSCRICAO"));
    l.LigarInscricao(E_NumInscricao, QStringLiteral("NUM_INSCRICAO"),
                     QStringLiteral("TIPO_INSCRICAO"));
    l.Ligar(E_NomeContribuinte, QStringLiteral("NOME_CONTRIBUINTE"));
    l.Ligar(LC_CLASSIF_TRIB, QStringLiteral("CLASSIF_TRIB"));
    l.Ligar(LC_IND_OBRG_ESCRIT, QStringLiteral("IND_OBRG_ESCRIT"));
    l.Ligar(LC_IND_DESO_FOLHA, QStringLiteral("IND_DESO_FOLHA"));
    l.Ligar(LC_IND_ACORDO_ISEN_MULTA, QStringLiteral("IND_ACORDO_ISEN_MULTA"));
    l.Ligar(LC_IND_PESSOA_JURIDICA, QStringLiteral("IND_PESSOA_JURIDICA"));
    l.Ligar(LC_IND_OBRA, QStringLiteral("IND_OBRA"));
    l.Ligar(LC_IND_CPRB, QStringLiteral("IND_CPRB"));
    l.Ligar(LC_AMBIENTE_REINF, QStringLiteral("AMBIENTE_REINF"));
    l.Ligar(E_DtaInicioObrigacao, QStringLiteral("DTA_INICIO_OBRIGACAO"));
    l.Ligar(E_DtaFinalObrigacao, QStringLiteral("DTA_FINAL_OBRIGACAO"));
    l.Ligar(E_NomeContato, QStringLiteral("NOME_CONTATO"));
    l.Ligar(E_CPFContato, QStringLiteral("CPF_CONTATO"));
    l.Ligar(E_FoneFixo, QStringLiteral("FONE_FIXO_CONTATO"));
    l.Ligar(E_FoneCelular, QStringLiteral("FONE_CEL_CONTATO"));
    l.Ligar(E_EmailContato, QStringLiteral("EMAIL_CONTATO"));
    l.Ligar(CB_EFR, QStringLiteral("FLG_ENT_FED_RESP"));
    l.Ligar(E_CNPJ_EFR, QStringLiteral("CNPJ_ENT_FED_RESP"));

    // Wraps a member-function pointer into a slot that calls it through Dialogos::Protegido, so
    // the lookup handlers share one wrapper.
    const auto protegido = [this](void (TF_CadContribuinte::*Acao)()) {
        return [this, Acao] { Dialogos::Protegido(this, [this, Acao] { (this->*Acao)(); }); };
    };
    connect(LC_TIPO_INSCRICAO, &TComboLookup::Fechado, this,
            protegido(&TF_CadContribuinte::TipoInscricaoFechado));
    connect(LC_CLASSIF_TRIB, &TComboLookup::Fechado, this,
            protegido(&TF_CadContribuinte::ClassificacaoFechada));
    // The clicked signal carries the new checked state, which is passed on to EFRClicado.
    connect(CB_EFR, &QCheckBox::clicked, this, [this](bool Marcado) {
        Dialogos::Protegido(this, [this, Marcado] { EFRClicado(Marcado); });
    });
}

void TF_CadContribuinte::MontarCertificado() {
    TS_Certificado = new QWidget(PC_Dados);
    TS_Certificado->setObjectName(QStringLiteral("TS_Certificado"));
    auto* layout = new QVBoxLayout(TS_Certificado);
    auto* g = new QGroupBox(QStringLiteral(" Certificado Digital "), TS_Certificado);
    g->setObjectName(QStringLiteral("GB_Certificado"));
    auto* f = new QFormLayout(g);
    LC_TIPO_CERTIFICADO = NovoCombo(g, "LC_TIPO_CERTIFICADO");
    E_ChaveCertificado = NovoEdit(g, "E_ChaveCertificado", 1000);
    E_CNPJCertificado = NovoEdit(g, "E_CNPJCertificado", 14);
    E_RazaoCertificado = NovoEdit(g, "E_RazaoCertificado", 200);
    E_ValidadeCertificado = NovoEdit(g, "E_ValidadeCertificado", 50);
    for (QLineEdit* e :
         {E_ChaveCertificado, E_CNPJCertificado, E_RazaoCertificado, E_ValidadeCertificado}) {
        // Only the certificate dialog fills them; the binding would make a read-only edit
        // writable while editing.
        e->setEnabled(false);
    }
    E_PinCertificado = NovoEdit(g, "E_PinCertificado", 200);
    E_SenhaCertificado = NovoEdit(g, "E_SenhaCertificado", 200);
    for (QLineEdit* e : {E_PinCertificado, E_SenhaCertificado}) {
        // The PIN and password are shown masked while typed.
        e->setEchoMode(QLineEdit::Password);
        e->setMaximumWidth(260);
    }
    B_ImportarCertificado = new QPushButton(QStringLiteral("Importar Certtificado"), g);
    B_ImportarCertificado->setObjectName(QStringLiteral("B_ImportarCertificado"));
    // Disabled until AtualizarBotaoCertificado finds an edit in progress and a writable
    // CHAVE_CERTIFICADO.
    B_ImportarCertificado->setEnabled(false);
    f->addRow(QStringLiteral("Tipo do Certificado:"), LC_TIPO_CERTIFICADO);
    f->addRow(QStringLiteral("PIN do Certificado:"), E_PinCertificado);
    f->addRow(QStringLiteral("Senha do Certificado:"), E_SenhaCertificado);
    f->addRow(QString(), B_ImportarCertificado);
    f->addRow(QStringLiteral("Certificado:"), E_ChaveCertificado);
    f->addRow(QStringLiteral("CNPJ:"), E_CNPJCertificado);
    f->addRow(QStringLiteral("Razão Social:"), E_RazaoCertificado);
    f->addRow(QStringLiteral("Validade:"), E_ValidadeCertificado);
    layout->addWidget(g);
    layout->addStretch();
    PC_Dados->addTab(TS_Certificado, QStringLiteral("Certificado Digital"));

    TLigacaoCampos& l = DS_Manutencao();
    l.Ligar(LC_TIPO_CERTIFICADO, QStringLiteral("TIPO_CERTIFICADO"));
    l.LigarSegredo(E_PinCertificado, QStringLiteral("PIN_CERTIFICADO"));
    l.LigarSegredo(E_SenhaCertificado, QStringLiteral("SENHA_CERTIFICADO"));
    l.Ligar(E_ChaveCertificado, QStringLiteral("CHAVE_CERTIFICADO"));
    l.Ligar(E_CNPJCertificado, QStringLiteral("CNPJ_CERTIFICADO"));
    l.Ligar(E_RazaoCertificado, QStringLiteral("RAZAO_CERTIFICADO"));
    l.Ligar(E_ValidadeCertificado, QStringLiteral("VALIDADE_CERTIFICADO"));

    connect(LC_TIPO_CERTIFICADO, &TComboLookup::Fechado, this,
            [this] { Dialogos::Protegido(this, [this] { TipoCertificadoFechado(); }); });
    connect(B_ImportarCertificado, &QPushButton::clicked, this,
            [this] { Dialogos::Protegido(this, [this] { B_ImportarCertificadoClick(); }); });
}

void TF_CadContribuinte::ConfigurarFormulario() {
    SetClasseObjetoNegocio<TContribuinte>();
    SetTituloFormulario(QStringLiteral("Módulo de Cadastro de Contribuintes"));
    SetTipoOperacao(toBrowser);
    SetHelpContext(QStringLiteral("Contribuinte"));
    PC_Dados->setCurrentWidget(TS_DadosGerais);
}

void TF_CadContribuinte::AbrirDataSetsAuxiliares() {
    TDM_Dados& d = Dados();
    // Lists that depend on no other field open here with no parameters. The classification,
    // payroll and fine lists depend on the row and open later.
    LC_TIPO_INSCRICAO->Abrir(d, {TContribuinte::SQLComboTipoInscricao(), {}});
    LC_IND_OBRG_ESCRIT->Abrir(d, {TContribuinte::SQLComboTipoEscrituracacao(), {}});
    LC_IND_PESSOA_JURIDICA->Abrir(d, {TContribuinte::SQLComboSituacaoPJ(), {}});
    LC_IND_OBRA->Abrir(d, {TContribuinte::SQLComboIndObra(), {}});
    LC_IND_CPRB->Abrir(d, {TContribuinte::SQLComboIndCPRB(), {}});
    LC_AMBIENTE_REINF->Abrir(d, {TContribuinte::SQLComboAmbienteReinf(), {}});
    LC_TIPO_CERTIFICADO->Abrir(d, {TContribuinte::SQLComboTipoCertificado(), {}});
}

void TF_CadContribuinte::MontarDetalhes() {
    // The frame needs its child form class, object class and master dataset before
    // MontarAmbienteDetalhe.
    FRM_SoftHouse->SetClasseFormularioFilho<TF_CadContrib_SoftHouse>();
    FRM_SoftHouse->SetClasseObjeto<TContrib_SoftHouse>();
    FRM_SoftHouse->SetMasterDataSet(&ODS_Manutencao());
    FRM_SoftHouse->MontarAmbienteDetalhe();
    // An inclusion has no row yet when the maintenance set opens: its lists wait for choices.
    if (TipoOperacao() != toInclusao) {
        AjustarPelaLinha();
    }
    // Recomputed in every operation, because the button depends on the edit state and on whether
    // the key field is writable.
    AtualizarBotaoCertificado();
}

// Applies the field rules to a stored row. Example: TIPO_INSCRICAO "1", CLASSIF_TRIB "85",
// FLG_ENT_FED_RESP "S" and TIPO_CERTIFICADO "A1" enable the legal-entity situation and the EFR
// box, and disable the EFR CNPJ and the PIN. An inactive or empty set changes nothing.
void TF_CadContribuinte::AjustarPelaLinha() {
    TDataSet& ds = ODS_Manutencao();
    if (!ds.Active() || ds.IsEmpty()) {
        return;
    }
    const QString tipo = Texto(ds.Value(QStringLiteral("TIPO_INSCRICAO")));
    const QString classe = Texto(ds.Value(QStringLiteral("CLASSIF_TRIB")));
    LC_IND_PESSOA_JURIDICA->setEnabled(tipo == QLatin1String("1"));
    E_CNPJ_EFR->setEnabled(Texto(ds.Value(QStringLiteral("FLG_ENT_FED_RESP"))) !=
                           QLatin1String("S"));
    E_PinCertificado->setEnabled(Texto(ds.Value(QStringLiteral("TIPO_CERTIFICADO"))) !=
                                 QLatin1String("A1"));
    // A stored row counts as valid when it has any certificate key; only the certificate test
    // changes this afterwards.
    CertificadoValido = !ds.Value(QStringLiteral("CHAVE_CERTIFICADO")).isNull();
    CB_EFR->setEnabled(classe.toInt() == 85);
    TDM_Dados& d = Dados();
    // Each dependent list is closed before reopening, so its query uses this row's current values.
    LC_CLASSIF_TRIB->Fechar();
    LC_CLASSIF_TRIB->Abrir(d, TContribuinte::SQLComboTabela8(tipo.toInt()));
    LC_IND_DESO_FOLHA->Fechar();
    LC_IND_DESO_FOLHA->Abrir(d, TContribuinte::SQLComboDesoneracaoFolha(classe));
    LC_IND_ACORDO_ISEN_MULTA->Fechar();
    LC_IND_ACORDO_ISEN_MULTA->Abrir(d, TContribuinte::SQLComboAcordoIsenMulta(classe));
    DS_Manutencao().AtualizarControles();
}

// Reads the new row's keys after the base class creates it, and defaults the EFR flag to "S". The
// EFR CNPJ is disabled further down to match.
void TF_CadContribuinte::A_IncluirExecute() {
    TF_CadastroPadrao::A_IncluirExecute();
    TDataSet& ds = ODS_Manutencao();
    const QVariant conta = ds.Value(QStringLiteral("ID_CONTACLOUD"));
    const QVariant id = ds.Value(QStringLiteral("ID_CONTRIBUINTE"));
    ds.SetValue(QStringLiteral("FLG_ENT_FED_RESP"), QStringLiteral("S"));

    // Every contributor is served by the maker's software house.
    TDataSet& links = FRM_SoftHouse->ODS_DadosFilho();
    // Only an open, empty child set gets the link, so a repeated call never adds a second one. The
    // keys are copied from the new master row.
    if (links.Active() && links.IsEmpty()) {
        links.Append();
        links.SetValue(QStringLiteral("ID_CONTACLOUD"), conta);
        links.SetValue(QStringLiteral("ID_CONTRIBUINTE"), id);
        links.SetValue(QStringLiteral("ID_SOFT_HOUSE"), 1);
        links.SetValue(QStringLiteral("DES_SOFTHOUSE"), TSoftHouse::RetornaNomeSoftHouse(1));
        links.Post();
    }

    // The dependent lists stay closed until the user picks an inscription type and a
    // classification. The legal-entity situation and the PIN start enabled; the EFR box and CNPJ
    // start disabled.
    LC_CLASSIF_TRIB->Fechar();
    LC_IND_DESO_FOLHA->Fechar();
    LC_IND_ACORDO_ISEN_MULTA->Fechar();
    LC_IND_PESSOA_JURIDICA->setEnabled(true);
    CB_EFR->setEnabled(false);
    E_CNPJ_EFR->setEnabled(false);
    E_PinCertificado->setEnabled(true);
    DS_Manutencao().AtualizarControles();
    DS_Manutencao().AtualizarEstado();
    AtualizarBotaoCertificado();
}

void TF_CadContribuinte::A_AlterarExecute() {
    TF_CadastroPadrao::A_AlterarExecute();
    // The base class may not enter alteration; only then are the user's rights checked.
    if (TipoOperacao() != toAlteracao) {
        return;
    }
    const TDadosLogin& login = Dados().DadosLogin();
    // A user who is neither admin nor allowed to edit contributors gets the fields locked. The
    // certificate button is then recomputed, because its key field may now be read-only.
    if (login.flg_is_Admin != QLatin1String("S") && login.flg_cadcontrib != QLatin1String("S")) {
        BloquearCampos();
        AtualizarBotaoCertificado();
    }
}

void TF_CadContribuinte::A_GravarExecute() {
    // While no accepted certificate is recorded, the form warns and returns without calling the
    // base save.
    if (!CertificadoValido) {
        Dialogos::Avisar(this, QStringLiteral("Varelo"), QStringLiteral("Certificado inválido."));
        return;
    }
    TF_CadastroPadrao::A_GravarExecute();
}

QList<TFRM_Filhos*> TF_CadContribuinte::FilhosAExcluir() const {
    return {FRM_SoftHouse};
}

bool TF_CadContribuinte::Editando() const {
    // The cast lets a const method reach ODS_Manutencao; the dataset is only read.
    const TDataSet& ds = const_cast<TF_CadContribuinte*>(this)->ODS_Manutencao();
    return ds.Active() &&
           (ds.State() == TEstadoDataSet::dsInsert || ds.State() == TEstadoDataSet::dsEdit);
}

void TF_CadContribuinte::AtualizarBotaoCertificado() {
    TDataSet& ds = ODS_Manutencao();
    // -1 when the set is inactive, so Field is never called on a closed dataset.
    const int i = ds.Active() ? ds.IndiceCampo(QStringLiteral("CHAVE_CERTIFICADO")) : -1;
    B_ImportarCertificado->setEnabled(Editando() && i >= 0 && !ds.Field(i).SomenteLeitura);
}

void TF_CadContribuinte::TipoInscricaoFechado() {
    // The type is the first character of the shown text, so list items must begin with the type
    // code; anything that is not a digit becomes 0 in toInt.
    const QString tipo = LC_TIPO_INSCRICAO->currentText().left(1);
    LC_CLASSIF_TRIB->Fechar();
    LC_CLASSIF_TRIB->Abrir(Dados(), TContribuinte::SQLComboTabela8(tipo.toInt()));
    // Type "2" disables and clears the legal-entity situation; any other type enables it.
    if (tipo == QLatin1String("2")) {
        LC_IND_PESSOA_JURIDICA->setEnabled(false);
        DefinirCampo(ODS_Manutencao(), QStringLiteral("IND_PESSOA_JURIDICA"), QVariant());
    } else {
        LC_IND_PESSOA_JURIDICA->setEnabled(true);
    }
    DS_Manutencao().AtualizarControles();
}

void TF_CadContribuinte::ClassificacaoFechada() {
    // The EFR box follows the chosen value even when it did not change. Clearing and reopening
    // happen only when the choice changed, and an empty classification leaves both lists closed.
    const QString classe = Texto(LC_CLASSIF_TRIB->Valor());
    CB_EFR->setEnabled(classe.toInt() == 85);
    if (!LC_CLASSIF_TRIB->Modificado()) {
        return;
    }
    TDataSet& ds = ODS_Manutencao();
    DefinirCampo(ds, QStringLiteral("IND_DESO_FOLHA"), QVariant());
    DefinirCampo(ds, QStringLiteral("IND_ACORDO_ISEN_MULTA"), QVariant());
    LC_IND_DESO_FOLHA->Fechar();
    LC_IND_ACORDO_ISEN_MULTA->Fechar();
    if (!classe.isEmpty()) {
        LC_IND_DESO_FOLHA->Abrir(Dados(), TContribuinte::SQLComboDesoneracaoFolha(classe));
        LC_IND_ACORDO_ISEN_MULTA->Abrir(Dados(), TContribuinte::SQLComboAcordoIsenMulta(classe));
    }
    DS_Manutencao().AtualizarControles();
}

void TF_CadContribuinte::EFRClicado(bool Marcado) {
    // Ignored while the box is read-only. Checking it clears and disables the CNPJ; unchecking
    // re-enables the CNPJ without restoring a value.
    if (SomenteLeituraControle(CB_EFR)) {
        return;
    }
    E_CNPJ_EFR->setEnabled(!Marcado);
    if (Marcado) {
        DefinirCampo(ODS_Manutencao(), QStringLiteral("CNPJ_ENT_FED_RESP"), QVariant());
        DS_Manutencao().AtualizarControles();
    }
}

void TF_CadContribuinte::TipoCertificadoFechado() {
    // Type A1 clears and disables the PIN; any other type enables it.
    const bool A1 = Texto(LC_TIPO_CERTIFICADO->Valor()) == QLatin1String("A1");
    if (A1) {
        DefinirCampo(ODS_Manutencao(), QStringLiteral("PIN_CERTIFICADO"), QVariant());
        DS_Manutencao().AtualizarControles();
    }
    E_PinCertificado->setEnabled(!A1);
}

void TF_CadContribuinte::B_ImportarCertificadoClick() {
    TDataSet& ds = ODS_Manutencao();
    // Outside insert or edit, the click does nothing.
    if (!Editando()) {
        return;
    }
    TF_SelecaoCertificado Selecao(this);
    // A cancelled dialog, or an accepted one with an empty key, changes no field. The test below
    // still runs on the key the row already holds.
    if (Selecao.exec() == QDialog::Accepted && !Selecao.FChaveCertificado.isEmpty()) {
        ds.SetValue(QStringLiteral("CHAVE_CERTIFICADO"), Selecao.FChaveCertificado);
        ds.SetValue(QStringLiteral("CNPJ_CERTIFICADO"), Selecao.FCNPJCertificado);
        ds.SetValue(QStringLiteral("RAZAO_CERTIFICADO"), Selecao.FRazaoCertificado);
        ds.SetValue(QStringLiteral("VALIDADE_CERTIFICADO"), Selecao.FValidadeCertificado);
        DS_Manutencao().AtualizarControles();
    }
    // A test that fails half-way must not leave a newly chosen certificate passing as tested.
    CertificadoValido = false;
    const QString Resposta =
        TContribuinte::ValidaCertificado(Texto(ds.Value(QStringLiteral("CHAVE_CERTIFICADO"))),
                                         Texto(ds.Value(QStringLiteral("CNPJ_CERTIFICADO"))),
                                         Texto(ds.Value(QStringLiteral("PIN_CERTIFICADO"))),
                                         ConfiguracaoIntegracao::PastaComponente(),
                                         Texto(ds.Value(QStringLiteral("SENHA_CERTIFICADO"))),
                                         ds.Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong());
    // Valid only when CertificadoAceito accepts the response text.
    CertificadoValido = TContribuinte::CertificadoAceito(Resposta);
}
