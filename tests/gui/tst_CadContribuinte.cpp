// The contributor register: its window rules, the certificate dialog and the certificate test.
#include "gui_teste.h"

#include "Fiskor_TLB.h"
#include "U_Alertas.h"
#include "U_CadContribuinte.h"
#include "U_Contribuinte.h"
#include "U_FrameFilhos.h"
#include "U_FuncoesBasicas.h"
#include "U_ModeloDataSet.h"
#include "U_ReinfIntegracaoBase.h"
#include "U_Segredo.h"
#include "U_SelecaoCertificado.h"
#include "U_SoftHouse.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

using GuiTeste::SelecionarAba;

// The register window as the main window opens it, shown, freed at the end of the scope.
struct TJanela {
    // Held through QPointer, so the delete in the destructor does nothing if the window was
    // already destroyed.
    QPointer<TF_CadContribuinte> F;
    TJanela() {
        F = TF_CadastroPadrao::Criar<TF_CadContribuinte>(nullptr);
        F->resize(1100, 800);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    ~TJanela() { delete F.data(); }
    TF_CadContribuinte* operator->() const { return F.data(); }
};

// As a user who answers "Sim" to the question a click asks.
void Clicar(TF_CadastroPadrao* F, QAction* Acao) {
    GuiTeste::Clicar(F, Acao);
}

// Chooses, with the keyboard, the entry whose text starts with Prefixo.
void Escolher(TComboLookup* Combo, const QString& Prefixo) {
    // Home first, so the search starts at the top entry whatever was chosen before.
    Combo->setFocus();
    QTest::keyClick(Combo, Qt::Key_Home);
    // At most count() presses of Down; the loop stops as soon as the current text starts with
    // Prefixo.
    for (int i = 0; i < Combo->count() && !Combo->currentText().startsWith(Prefixo); ++i) {
        QTest::keyClick(Combo, Qt::Key_Down);
    }
    // Fails the test, with the prefix as the message, when no entry starts with it.
    QVERIFY2(Combo->currentText().startsWith(Prefixo), qPrintable(Prefixo));
}

// The stored codes of the entries, trimmed, in list order; used to compare which options a combo
// offers.
QStringList Codigos(const TComboLookup* Combo) {
    QStringList Lista;
    for (int i = 0; i < Combo->count(); ++i) {
        Lista << Combo->itemData(i).toString().trimmed();
    }
    return Lista;
}

void Digitar(QLineEdit* Edit, const QString& Texto) {
    // Selecting all and pressing Backspace clears the edit through the keyboard; each character is
    // then typed as a key press, so masks and validators see it as a user's input.
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, Texto);
}

} // namespace

class TesteCadContribuinte : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTeste::TBanco> FBanco;

private slots:
    void init() {
        FBanco = std::make_unique<GuiTeste::TBanco>();
        FBanco->Logar();
    }
    void cleanup() {
        Alertas::FecharTodos();
        FBanco.reset();
    }

    // Only the send's own acknowledgement accepts the certificate, whatever its case and the
    // blanks around it.
    void comparacaoDaResposta_data() {
        // Each row: the service's reply and whether it accepts the certificate.
        QTest::addColumn<QString>("Mensagem");
        QTest::addColumn<bool>("Aceito");
        QTest::newRow("como vem") << QStringLiteral("Lote recebido com sucesso.") << true;
        // The same sentence in mixed case, with leading blanks and a trailing CR LF, is still
        // accepted.
        QTest::newRow("caixa e brancos")
            << QStringLiteral("  LOTE recebido COM sucesso.\r\n") << true;
        // Without the final period the text no longer equals the acknowledgement and is refused.
        QTest::newRow("sem ponto") << QStringLiteral("Lote recebido com sucesso") << false;
        QTest::newRow("erro do serviço")
            << QStringLiteral("O campo empregador deve ter 8, 11 ou 14 dígitos.") << false;
        QTest::newRow("retorno de consulta")
            << QStringLiteral("Retorno do lote recebido.") << false;
        QTest::newRow("vazio") << QString() << false;
    }
    // Calls the static check directly; no window is needed.
    void comparacaoDaResposta() {
        QFETCH(QString, Mensagem);
        QFETCH(bool, Aceito);
        QCOMPARE(TContribuinte::CertificadoAceito(Mensagem), Aceito);
    }

    // The dialog lists the demonstration certificate with its expiry and hands back its key,
    // CNPJ, company name and expiry.
    void selecaoCertificado() {
        GuiTeste::TBanco& Banco = *FBanco;
        // A local dialog; exec() blocks until it closes, so the handler that picks a certificate
        // is registered before it.
        TF_SelecaoCertificado Dialogo;
        GuiTeste::AoAbrirModal(QStringLiteral("selecao-certificado"), [](QWidget* Janela) {
            auto* Lista = Janela->findChild<QListWidget*>(QStringLiteral("LB_Certificados"));
            QVERIFY(Lista != nullptr);
            // QTRY_ waits for the list to fill in case the certificates arrive after the dialog
            // shows.
            QTRY_VERIFY(Lista->count() > 0);
            // Return on the list accepts its current entry.
            QTest::keyClick(Lista, Qt::Key_Return);
        });
        QCOMPARE(Dialogo.exec(), int(QDialog::Accepted));
        QCOMPARE(GuiTeste::ModaisPendentes(), 0);
        const TResultadoDemo& Demo = Banco.Demo();
        // The key is the certificate name; the CNPJ and company name must match what the basic
        // functions extract from that name.
        QCOMPARE(Dialogo.FChaveCertificado, Demo.NomeCertificado);
        QCOMPARE(Dialogo.FCNPJCertificado,
                 FuncoesBasicas::PegarCNPJCertificado(Demo.NomeCertificado));
        QCOMPARE(Dialogo.FRazaoCertificado,
                 FuncoesBasicas::PegarRazaoCertificado(Demo.NomeCertificado));
        // The expected expiry is the one stored for the demonstration contributor; the dialog must
        // both return it and show it in its expiry label.
        const QString Validade =
            Banco
                .Valor(QStringLiteral("SELECT validade_certificado FROM tb_contribuinte WHERE "
                                      "id_contribuinte = ?"),
                       {Demo.IdContribuinte})
                .toString();
        QCOMPARE(Dialogo.FValidadeCertificado, Validade);
        QCOMPARE(Dialogo.L_Vencimento->text(), Validade);
    }

    // Against the sandbox: the demonstration certificate with its password passes; a wrong
    // password is refused by the component before anything is sent.
    void validaCertificadoNoSandbox() {
        GuiTeste::TBanco& Banco = *FBanco;
        GuiTeste::TSandbox Sandbox;
        // The sandbox must supply a service address, or the certificate test below has nowhere to
        // send.
        QVERIFY(!Sandbox.Url().isEmpty());
        const TResultadoDemo& Demo = Banco.Demo();
        const QString CNPJ = FuncoesBasicas::PegarCNPJCertificado(Demo.NomeCertificado);
        const QString Pasta = ConfiguracaoIntegracao::PastaComponente();
        // The demonstration certificate, its CNPJ and password, the component folder and the
        // demonstration contributor id; the third argument is passed empty.
        const QString Resposta = TContribuinte::ValidaCertificado(
            Demo.NomeCertificado, CNPJ, QString(), Pasta, BancoDemo::Senha(), Demo.IdContribuinte);
        QCOMPARE(Resposta, QStringLiteral("Lote recebido com sucesso."));
        QVERIFY(TContribuinte::CertificadoAceito(Resposta));
        // With a wrong password the call throws EFiskor instead of returning a reply.
        QVERIFY_THROWS_EXCEPTION(EFiskor, TContribuinte::ValidaCertificado(
                                              Demo.NomeCertificado, CNPJ, QString(), Pasta,
                                              QStringLiteral("errada"), Demo.IdContribuinte));
    }

    // A CNPJ contributor may pick any classification but 21 and 22; a CPF one only those.
    void classificacoesPorTipoDeInscricao() {
        TJanela F;
        GuiTeste::Fotografar(F.F, QStringLiteral("listagem"));
        // Every visible column of this listing has a width: the header must still show.
        QVERIFY(F->GD_Cadastro->horizontalHeader()->height() >=
                F->GD_Cadastro->horizontalHeader()->fontMetrics().height());
        Clicar(F.F, F->A_Incluir);
        // Before a kind of inscription is chosen, the classification combo has no entries.
        QVERIFY(F->LC_CLASSIF_TRIB->count() == 0);
        Escolher(F->LC_TIPO_INSCRICAO, QStringLiteral("1"));
        // The number takes the mask of the kind, then of the next one.
        Digitar(F->E_NumInscricao, QStringLiteral("11144477735"));
        // Eleven digits under kind 1 fill the CNPJ mask only partly: "11.144.477/735".
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("11.144.477/735"));
        QStringList Cnpj = Codigos(F->LC_CLASSIF_TRIB);
        // Under a CNPJ the list includes 99 and 85 and leaves out 21 and 22.
        QVERIFY(Cnpj.contains(QStringLiteral("99")) && Cnpj.contains(QStringLiteral("85")));
        QVERIFY(!Cnpj.contains(QStringLiteral("21")) && !Cnpj.contains(QStringLiteral("22")));
        QVERIFY(F->LC_IND_PESSOA_JURIDICA->isEnabled());
        GuiTeste::Fotografar(F.F, QStringLiteral("inclusao"));

        // Chosen before the switch so that the switch to CPF can be seen to disable it and empty
        // its field.
        Escolher(F->LC_IND_PESSOA_JURIDICA, QStringLiteral("0"));
        Escolher(F->LC_TIPO_INSCRICAO, QStringLiteral("2"));
        // Switching to kind 2 re-masks the same digits as a CPF; the stored value stays the eleven
        // bare digits.
        QCOMPARE(F->E_NumInscricao->text(), QStringLiteral("111.444.777-35"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("NUM_INSCRICAO")).toString(),
                 QStringLiteral("11144477735"));
        QCOMPARE(Codigos(F->LC_CLASSIF_TRIB),
                 (QStringList{QStringLiteral("21"), QStringLiteral("22")}));
        // A natural person has no legal-person situation.
        QVERIFY(!F->LC_IND_PESSOA_JURIDICA->isEnabled());
        QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("IND_PESSOA_JURIDICA")).isNull());
    }

    // The relief and agreement lists and the EFR check box follow the classification.
    void listasPorClassificacao_data() {
        // Each row: a classification, the codes the relief list must then offer, those the
        // agreement list must offer, and whether the EFR box is enabled.
        QTest::addColumn<QString>("Classificacao");
        QTest::addColumn<QStringList>("Desoneracao");
        QTest::addColumn<QStringList>("Acordo");
        QTest::addColumn<bool>("EFR");
        const QStringList Zero{QStringLiteral("0")};
        const QStringList Todos{QStringLiteral("0"), QStringLiteral("1")};
        // For example 02 offers relief codes 0 and 1 but agreement code 0 only; 60 the reverse; 85
        // only 0 in both, with the EFR box enabled.
        QTest::newRow("02") << QStringLiteral("02") << Todos << Zero << false;
        QTest::newRow("03") << QStringLiteral("03") << Todos << Zero << false;
        QTest::newRow("99") << QStringLiteral("99") << Todos << Zero << false;
        QTest::newRow("60") << QStringLiteral("60") << Zero << Todos << false;
        QTest::newRow("85") << QStringLiteral("85") << Zero << Zero << true;
        QTest::newRow("01") << QStringLiteral("01") << Zero << Zero << false;
    }
    void listasPorClassificacao() {
        QFETCH(QString, Classificacao);
        QFETCH(QStringList, Desoneracao);
        QFETCH(QStringList, Acordo);
        QFETCH(bool, EFR);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        Escolher(F->LC_TIPO_INSCRICAO, QStringLiteral("1"));
        // A choice made under another classification does not survive the change.
        Escolher(F->LC_CLASSIF_TRIB, QStringLiteral("99"));
        Escolher(F->LC_IND_DESO_FOLHA, QStringLiteral("1"));
        Escolher(F->LC_CLASSIF_TRIB, Classificacao);
        // Under 99 the relief choice stays allowed, so only the other classifications are checked
        // for a cleared field.
        if (Classificacao != QLatin1String("99")) {
            QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("IND_DESO_FOLHA")).isNull());
        }
        QCOMPARE(Codigos(F->LC_IND_DESO_FOLHA), Desoneracao);
        QCOMPARE(Codigos(F->LC_IND_ACORDO_ISEN_MULTA), Acordo);
        QCOMPARE(F->CB_EFR->isEnabled(), EFR);
        if (EFR) {
            // Unchecked, the EFR's CNPJ is asked for; checked, it is emptied and locked.
            QVERIFY(F->CB_EFR->isChecked());
            QVERIFY(!F->E_CNPJ_EFR->isEnabled());
            // Clicks near the left edge at mid-height, where the check box itself is drawn.
            QTest::mouseClick(F->CB_EFR, Qt::LeftButton, {}, QPoint(5, F->CB_EFR->height() / 2));
            QVERIFY(!F->CB_EFR->isChecked());
            QVERIFY(F->E_CNPJ_EFR->isEnabled());
            Digitar(F->E_CNPJ_EFR, QStringLiteral("11222333000181"));
            // The EFR CNPJ is masked on screen and stored as bare digits.
            QCOMPARE(F->E_CNPJ_EFR->text(), QStringLiteral("11.222.333/0001-81"));
            QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("CNPJ_ENT_FED_RESP")).toString(),
                     QStringLiteral("11222333000181"));
            QTest::mouseClick(F->CB_EFR, Qt::LeftButton, {}, QPoint(5, F->CB_EFR->height() / 2));
            QVERIFY(!F->E_CNPJ_EFR->isEnabled());
            // Checking the box again clears the stored CNPJ and leaves the flag field at S.
            QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("CNPJ_ENT_FED_RESP")).isNull());
            QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("FLG_ENT_FED_RESP")).toString(),
                     QStringLiteral("S"));
        }
    }

    // The PIN belongs to token and card certificates only.
    void pinSomenteForaDoA1() {
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        SelecionarAba(F->PC_Dados, F->TS_Certificado);
        // A3 takes a PIN, so the edit is enabled and the typed PIN reaches the dataset.
        Escolher(F->LC_TIPO_CERTIFICADO, QStringLiteral("A3"));
        QVERIFY(F->E_PinCertificado->isEnabled());
        Digitar(F->E_PinCertificado, QStringLiteral("1234"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("PIN_CERTIFICADO")).toString(),
                 QStringLiteral("1234"));
        GuiTeste::Fotografar(F.F, QStringLiteral("certificado"));
        // Back on A1 the edit is disabled, and both the dataset field and the edit are emptied.
        Escolher(F->LC_TIPO_CERTIFICADO, QStringLiteral("A1"));
        QVERIFY(!F->E_PinCertificado->isEnabled());
        QVERIFY(F->ODS_Manutencao().Value(QStringLiteral("PIN_CERTIFICADO")).isNull());
        QVERIFY(F->E_PinCertificado->text().isEmpty());
    }

    // Inscription, contact CPF and telephones take digits only, up to their limits.
    void somenteDigitos_data() {
        // Each row: the edit's object name, its dataset field and the digits that field must end
        // up holding.
        QTest::addColumn<QString>("Edit");
        QTest::addColumn<QString>("Campo");
        QTest::addColumn<QString>("Esperado");
        QTest::newRow("inscrição")
            << QStringLiteral("E_NumInscricao") << QStringLiteral("NUM_INSCRICAO")
            << QStringLiteral("11222333000181");
        QTest::newRow("cpf contato")
            << QStringLiteral("E_CPFContato") << QStringLiteral("CPF_CONTATO")
            << QStringLiteral("11144477735");
        // Thirteen digits for the phones; the five 9s typed after them must be dropped.
        QTest::newRow("fixo") << QStringLiteral("E_FoneFixo") << QStringLiteral("FONE_FIXO_CONTATO")
                              << QStringLiteral("1122334455667");
        QTest::newRow("celular") << QStringLiteral("E_FoneCelular")
                                 << QStringLiteral("FONE_CEL_CONTATO")
                                 << QStringLiteral("1122334455667");
    }
    void somenteDigitos() {
        QFETCH(QString, Edit);
        QFETCH(QString, Campo);
        QFETCH(QString, Esperado);
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        // Found by object name, so a missing edit fails the QVERIFY below instead of being used as
        // null.
        auto* E = F->findChild<QLineEdit*>(Edit);
        QVERIFY(E != nullptr);
        QString Digitado;
        // Builds the input from the expected digits plus five 9s, each followed by a letter, dot,
        // dash, slash and space: "111…" becomes "1a.-/ 1a.-/ 1a.-/ …". Only the expected digits
        // may survive, since the extras are either not digits or past the limit.
        for (const QChar c : Esperado + QStringLiteral("99999")) {
            Digitado += c;
            Digitado += QStringLiteral("a.-/ ");
        }
        Digitar(E, Digitado);
        QCOMPARE(F->ODS_Manutencao().Value(Campo).toString(), Esperado);
    }

    // A refused row shows the generic failure and the reason, and stays in alteration.
    void validacaoNosAlertas() {
        TJanela F;
        Clicar(F.F, F->A_Alterar);
        // The demonstration contributor's certificate is already valid, so the refusal below comes
        // from the phone alone.
        QVERIFY(F->CertificadoValido);
        // The stored number reads in its kind's mask.
        const QString Numero =
            F->ODS_Manutencao().Value(QStringLiteral("NUM_INSCRICAO")).toString();
        // The stored number is a CNPJ (14 digits) or a CPF (11), and the edit must show it through
        // the model's own mask function.
        QVERIFY(Numero.size() == 14 || Numero.size() == 11);
        QCOMPARE(F->E_NumInscricao->text(), TModeloDataSet::TextoDocumento(Numero));
        // Nine digits, fewer than a fixed phone needs.
        Digitar(F->E_FoneFixo, QStringLiteral("119999999"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 (QStringList{GuiTeste::ErroGravacao(QStringLiteral("Telefone Fixo inválido."))}));
        // The last notice, the validation alert just raised, is the one photographed.
        GuiTeste::Fotografar(Alertas::Visiveis().constLast(), QStringLiteral("alerta-validacao"));
        QCOMPARE(F->TipoOperacao(), toAlteracao);
        // The rejected text stays in the edit, masked as typed.
        QCOMPARE(F->E_FoneFixo->text(), QStringLiteral("(11) 9999-999"));
    }

    // The stored password never reaches the edit: an edit touched and emptied keeps it, a new
    // text replaces it (stored enciphered).
    void senhaGuardadaNaoAparece() {
        const QString Consulta = QStringLiteral("SELECT senha_certificado FROM tb_contribuinte "
                                                "WHERE id_contribuinte = ?");
        const qint64 Id = FBanco->Demo().IdContribuinte;
        // The password stored for the demonstration contributor, already enciphered.
        const QString Guardada = FBanco->Valor(Consulta, {Id}).toString();
        QVERIFY(Segredo::Cifrado(Guardada));
        TJanela F;
        Clicar(F.F, F->A_Alterar);
        SelecionarAba(F->PC_Dados, F->TS_Certificado);
        // The edit starts empty, with a placeholder in place of the stored password.
        QVERIFY(F->E_SenhaCertificado->text().isEmpty());
        QCOMPARE(F->E_SenhaCertificado->placeholderText(), QStringLiteral("(guardada)"));
        F->E_SenhaCertificado->setFocus();
        // X then Backspace marks the edit as touched while leaving it empty; saving must not
        // replace the stored value with empty text.
        QTest::keyClick(F->E_SenhaCertificado, Qt::Key_X);
        QTest::keyClick(F->E_SenhaCertificado, Qt::Key_Backspace);
        GuiTeste::Fotografar(F.F, QStringLiteral("senha-guardada"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // The stored cipher text is unchanged.
        QCOMPARE(FBanco->Valor(Consulta, {Id}).toString(), Guardada);

        Alertas::FecharTodos();
        Clicar(F.F, F->A_Alterar);
        Digitar(F->E_SenhaCertificado, QStringLiteral("nova senha"));
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        const QString Nova = FBanco->Valor(Consulta, {Id}).toString();
        QVERIFY(Segredo::Cifrado(Nova));
        // Deciphered with the login's secret key and a context of account id, contributor id and
        // field name, the stored text gives back the new password.
        QCOMPARE(Segredo::Decifrar(
                     FBanco->Dados().DadosLogin().ChaveSegredos, Nova,
                     {FBanco->Demo().IdContaCloud, Id, QStringLiteral("SENHA_CERTIFICADO")}),
                 QStringLiteral("nova senha"));
        // After the save the edit is empty again, so the new password is not shown either.
        QVERIFY(F->E_SenhaCertificado->text().isEmpty());
    }

    // Without a tested certificate nothing is saved, not even a deletion.
    void certificadoInvalidoRecusa() {
        // Clears every contributor's certificate key, so the window opens with no valid
        // certificate.
        FBanco->Exec(QStringLiteral("UPDATE tb_contribuinte SET chave_certificado = NULL"));
        TJanela F;
        // Counted before the attempted deletion, to show afterwards that no row disappeared.
        const int Antes =
            FBanco->Valor(QStringLiteral("SELECT count(*) FROM tb_contribuinte")).toInt();
        Clicar(F.F, F->A_Excluir);
        QVERIFY(!F->CertificadoValido);
        QString Visto;
        // The exclusion's question comes first; the refusal after "Sim".
        GuiTeste::AoAbrirModal(QStringLiteral("exclusao-pergunta"), [&Visto](QWidget* Pergunta) {
            // Registered from inside the question's handler, so it is set up only once the
            // question has opened.
            GuiTeste::AoAbrirModal(QStringLiteral("certificado-invalido"),
                                   [&Visto](QWidget* Caixa) {
                                       Visto = GuiTeste::TituloJanela(Caixa) + QLatin1Char('|') +
                                               GuiTeste::TextoCaixa(Caixa);
                                       GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
                                   });
            GuiTeste::ClicarBotao(Pergunta, QStringLiteral("Sim"));
        });
        // The handlers answer both boxes, so the click itself answers nothing.
        GuiTeste::ClicarSemResposta(F.F, F->A_Gravar);
        // Waits until both the question and the refusal have been handled.
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(Visto, QStringLiteral("Varelo|Certificado inválido."));
        // The window stays in exclusion and the row count is unchanged.
        QCOMPARE(F->TipoOperacao(), toExclusao);
        QCOMPARE(FBanco->Valor(QStringLiteral("SELECT count(*) FROM tb_contribuinte")).toInt(),
                 Antes);
        // The refusal comes as a box, not as a notice.
        QVERIFY(GuiTeste::TextosAlertas().isEmpty());
    }

    // A new contributor: linked to software house 1, certificate chosen and tested against the
    // sandbox, saved with its link; deleting it takes the link along in the same Confirmar.
    void inclusaoComCertificadoEExclusao() {
        GuiTeste::TSandbox Sandbox;
        QVERIFY(!Sandbox.Url().isEmpty());
        TJanela F;
        Clicar(F.F, F->A_Incluir);
        // The new id is read from the dataset as Incluir assigned it.
        const qint64 Id = F->ODS_Manutencao().Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong();
        // A new contributor starts with one link, to software house 1, already in the child
        // dataset.
        TDataSet& Links = F->FRM_SoftHouse->ODS_DadosFilho();
        QCOMPARE(Links.RecordCount(), 1);
        QCOMPARE(Links.Value(QStringLiteral("ID_SOFT_HOUSE")).toInt(), 1);
        QCOMPARE(Links.Value(QStringLiteral("DES_SOFTHOUSE")).toString(),
                 TSoftHouse::RetornaNomeSoftHouse(1));

        Escolher(F->LC_TIPO_INSCRICAO, QStringLiteral("1"));
        Digitar(F->E_NumInscricao, QStringLiteral("11222333000262"));
        // Typed as a CNPJ, stored as its digits.
        QCOMPARE(F->E_NumInscricao->displayText(), QStringLiteral("11.222.333/0002-62"));
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("NUM_INSCRICAO")).toString(),
                 QStringLiteral("11222333000262"));
        Digitar(F->E_NomeContribuinte, QStringLiteral("FILIAL DE TESTE"));
        Escolher(F->LC_CLASSIF_TRIB, QStringLiteral("99"));
        Escolher(F->LC_IND_OBRG_ESCRIT, QStringLiteral("0"));
        Escolher(F->LC_IND_DESO_FOLHA, QStringLiteral("0"));
        Escolher(F->LC_IND_ACORDO_ISEN_MULTA, QStringLiteral("0"));
        Escolher(F->LC_IND_PESSOA_JURIDICA, QStringLiteral("0"));
        Escolher(F->LC_IND_OBRA, QStringLiteral("0"));
        Escolher(F->LC_IND_CPRB, QStringLiteral("0"));
        Escolher(F->LC_AMBIENTE_REINF, QStringLiteral("2"));
        Digitar(F->E_DtaInicioObrigacao, QStringLiteral("01012024"));
        Digitar(F->E_NomeContato, QStringLiteral("FULANO"));
        Digitar(F->E_CPFContato, QStringLiteral("11144477735"));
        Digitar(F->E_FoneFixo, QStringLiteral("1133334444"));
        Digitar(F->E_EmailContato, QStringLiteral("fulano@teste.com.br"));
        SelecionarAba(F->PC_Dados, F->TS_SoftHouse);
        GuiTeste::Fotografar(F.F, QStringLiteral("software-house"));
        SelecionarAba(F->PC_Dados, F->TS_Certificado);
        Escolher(F->LC_TIPO_CERTIFICADO, QStringLiteral("A1"));
        Digitar(F->E_SenhaCertificado, BancoDemo::Senha());
        // A password alone does not make the certificate valid; that takes the import below.
        QVERIFY(!F->CertificadoValido);

        // The import dialog's handler waits for the certificate list to fill, then confirms.
        GuiTeste::AoAbrirModal(QStringLiteral("importar-certificado"), [](QWidget* Janela) {
            auto* Lista = Janela->findChild<QListWidget*>(QStringLiteral("LB_Certificados"));
            QTRY_VERIFY(Lista != nullptr && Lista->count() > 0);
            QTest::mouseClick(Janela->findChild<QPushButton*>(QStringLiteral("B_Confirmar")),
                              Qt::LeftButton);
        });
        // After the import the key, the expiry and the valid flag are all set.
        QTest::mouseClick(F->B_ImportarCertificado, Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QCOMPARE(F->E_ChaveCertificado->text(), FBanco->Demo().NomeCertificado);
        QVERIFY(!F->E_ValidadeCertificado->text().isEmpty());
        QVERIFY(F->CertificadoValido);
        GuiTeste::Fotografar(F.F, QStringLiteral("certificado-testado"));

        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        // After a save the window returns to browsing.
        QCOMPARE(F->TipoOperacao(), toBrowser);
        const QString ContarLinks =
            QStringLiteral("SELECT count(*) FROM tb_contrib_softhouse WHERE id_contribuinte = ? "
                           "AND id_soft_house = 1");
        QCOMPARE(FBanco->Valor(ContarLinks, {Id}).toInt(), 1);
        const QString Senha =
            FBanco
                ->Valor(QStringLiteral("SELECT senha_certificado FROM "
                                       "tb_contribuinte WHERE id_contribuinte = ?"),
                        {Id})
                .toString();
        // The stored password differs from the typed one and is not empty.
        QVERIFY(Senha != BancoDemo::Senha() && !Senha.isEmpty());

        // The new row is the current one of the listing after the save.
        QCOMPARE(F->ODS_Dados().Value(QStringLiteral("ID_CONTRIBUINTE")).toLongLong(), Id);
        Alertas::FecharTodos();
        // Without the schema's cascade, so that only the window can remove the links.
        FBanco->Exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        QCOMPARE(FBanco->Valor(QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
        Clicar(F.F, F->A_Excluir);
        // Unlike the earlier refusal case, the certificate here is valid, so the deletion goes
        // through.
        QVERIFY(F->CertificadoValido);
        Clicar(F.F, F->A_Gravar);
        QCOMPARE(GuiTeste::TextosAlertas(),
                 QStringList{QStringLiteral("Registro Gravado com Sucesso.")});
        QCOMPARE(FBanco
                     ->Valor(QStringLiteral("SELECT count(*) FROM tb_contribuinte WHERE "
                                            "id_contribuinte = ?"),
                             {Id})
                     .toInt(),
                 0);
        // The link row is gone too, removed by the window in the same save.
        QCOMPARE(FBanco->Valor(ContarLinks, {Id}).toInt(), 0);
    }

    // The link to the maker's software house survives the child dialog.
    void vinculoSoftHouse1Protegido_data() {
        // Each row: the frame's button name and the dialog button pressed afterwards.
        QTest::addColumn<QString>("Botao");
        QTest::addColumn<QString>("Acao");
        QTest::newRow("alterar") << QStringLiteral("B_AlterarFilho") << QStringLiteral("Gravar");
        QTest::newRow("excluir") << QStringLiteral("B_ExcluirFilho")
                                 << QStringLiteral("Confirmar Exclusão");
    }
    void vinculoSoftHouse1Protegido() {
        QFETCH(QString, Botao);
        QFETCH(QString, Acao);
        TJanela F;
        Clicar(F.F, F->A_Alterar);
        SelecionarAba(F->PC_Dados, F->TS_SoftHouse);
        TDataSet& Links = F->FRM_SoftHouse->ODS_DadosFilho();
        QCOMPARE(Links.RecordCount(), 1);
        QString Erro;
        QString Titulo;
        // Records the dialog's title, sets up the refusal handler, presses the action, expects the
        // refusal to leave the dialog open, then cancels.
        GuiTeste::AoAbrirModal(QStringLiteral("vinculo-") + Botao, [&](QWidget* Dialogo) {
            Titulo = GuiTeste::TituloJanela(Dialogo);
            // Reads the refusal's text into Erro and closes it with OK.
            const auto EsperarErro = [&Erro, &Botao] {
                GuiTeste::AoAbrirModal(QStringLiteral("vinculo-erro-") + Botao,
                                       [&Erro](QWidget* Caixa) {
                                           Erro = GuiTeste::TextoCaixa(Caixa);
                                           GuiTeste::ClicarBotao(Caixa, QStringLiteral("OK"));
                                       });
            };
            // Only the exclusion path sets up the refusal handler from within a question handler;
            // the alteration path sets it up directly.
            if (Acao == QStringLiteral("Confirmar Exclusão")) {
                // The exclusion asks first; the refusal comes after "Sim".
                GuiTeste::AoAbrirModal(QStringLiteral("vinculo-pergunta"),
                                       [EsperarErro](QWidget* Caixa) {
                                           EsperarErro();
                                           GuiTeste::ClicarBotao(Caixa, QStringLiteral("Sim"));
                                       });
            } else {
                EsperarErro();
            }
            GuiTeste::ClicarBotao(Dialogo, Acao);
            // Waits until the question, if any, and the refusal have both been answered.
            QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
            // The refused dialog is still open, so Cancelar is needed to close it.
            QVERIFY(Dialogo->isVisible());
            GuiTeste::ClicarBotao(Dialogo, QStringLiteral("Cancelar"));
        });
        QTest::mouseClick(F->FRM_SoftHouse->findChild<QToolButton*>(Botao), Qt::LeftButton);
        QTRY_COMPARE(GuiTeste::ModaisPendentes(), 0);
        QVERIFY(Titulo.startsWith(
            QStringLiteral("Módulo de Cadastro Software House para o Contribuinte    (")));
        // The refusal text is the reserved software house message.
        QCOMPARE(Erro, TSoftHouse::MensagemSoftHouseReservada);
        QCOMPARE(Links.RecordCount(), 1);
        // One link and no pending updates: neither alteration nor deletion staged a change.
        QVERIFY(!Links.UpdatesPending());
    }

    // A user who is neither administrator nor allowed to keep contributors sees the chosen
    // contributor only and can open it, but change nothing.
    void naoAdministradorSemDireito() {
        // Logs in again with both flags set to N, in place of the demonstration login's
        // administrator rights.
        FBanco->Logar([](TDadosLogin& Login) {
            Login.flg_is_Admin = QStringLiteral("N");
            Login.flg_cadcontrib = QStringLiteral("N");
        });
        TJanela F;
        // The listing holds only the chosen contributor.
        QCOMPARE(F->ODS_Dados().RecordCount(), 1);
        Clicar(F.F, F->A_Alterar);
        // Alteration still opens, though the edits then take no input.
        QCOMPARE(F->TipoOperacao(), toAlteracao);
        const QString Nome = F->E_NomeContribuinte->text();
        F->E_NomeContribuinte->setFocus();
        // Typed key by key; the name must stay as it was.
        QTest::keyClicks(F->E_NomeContribuinte, QStringLiteral("XYZ"));
        QCOMPARE(F->E_NomeContribuinte->text(), Nome);
        const QVariant Tipo = F->LC_TIPO_INSCRICAO->Valor();
        F->LC_TIPO_INSCRICAO->setFocus();
        // Down on the lookup leaves its value unchanged.
        QTest::keyClick(F->LC_TIPO_INSCRICAO, Qt::Key_Down);
        QCOMPARE(F->LC_TIPO_INSCRICAO->Valor(), Tipo);
        // The certificate import stays disabled for this user.
        QVERIFY(!F->B_ImportarCertificado->isEnabled());
        // The dataset keeps the stored name, so nothing typed reached it.
        QCOMPARE(F->ODS_Manutencao().Value(QStringLiteral("NOME_CONTRIBUINTE")).toString(), Nome);
        GuiTeste::Fotografar(F.F, QStringLiteral("somente-leitura"));
    }
};

VARELO_GUI_MAIN(TesteCadContribuinte)
#include "tst_CadContribuinte.moc"
