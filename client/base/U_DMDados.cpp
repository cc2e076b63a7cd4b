#include "U_DMDados.h"

#include "U_Configuracao.h"

#include <QRegularExpression>
#include <QSqlError>

#include <openssl/crypto.h>

#include <atomic>

namespace {

TDM_Dados* GDMDados = nullptr;

} // namespace

const QString TDM_Dados::NomeConexao = QStringLiteral("OS_DBSERVER");

namespace {

const QString SufixoLeitura = QStringLiteral("_LEITURA");

std::string TextoErro(const QSqlError& Erro) {
    return TDialetoBanco::TextoErro(Erro).toStdString();
}

} // namespace

TDM_Dados* DM_Dados() {
    return GDMDados;
}

QString TDM_Dados::MensagemFalhaConexao() {
    return QStringLiteral("Erro: Ocorreu um erro durante a tentativa de conexão com o servidor de "
                          "Banco de Dados. Verifique as configuraçãoes de acesso ao banco de "
                          "dados.");
}

TDM_Dados::TDM_Dados(const TConfiguracaoBanco& Configuracao)
    : TDM_Dados(Configuracao, NomeConexao) {}

TDM_Dados::TDM_Dados(const TConfiguracaoBanco& Configuracao, const QString& Nome)
    : FConfiguracao(Configuracao), FNomeConexao(Nome), FNomeConexaoLeitura(Nome + SufixoLeitura),
      FDoProcesso(Nome == NomeConexao) {
    if (FDoProcesso && GDMDados != nullptr) {
        throw EConexaoBanco("O módulo de dados já foi criado neste processo.");
    }
    try {
        Conectar();
        PrepararSessao(OS_DBSERVER());
    } catch (const std::exception& e) {
        QSqlDatabase::removeDatabase(FNomeConexao);
        throw EConexaoBanco(
            (MensagemFalhaConexao() + QStringLiteral("\n\r") + QString::fromUtf8(e.what()))
                .toStdString());
    }
    FTransacao = std::make_unique<TTransacao>(OS_DBSERVER(), Dialeto());
    if (FDoProcesso) {
        GDMDados = this;
    }
}

std::unique_ptr<TDM_Dados> TDM_Dados::NovaSessao(const TConfiguracaoBanco& Configuracao,
                                                 const TDadosLogin& Login) {
    static std::atomic<qint64> Ultima{0};
    std::unique_ptr<TDM_Dados> Sessao(
        new TDM_Dados(Configuracao, NomeConexao + QStringLiteral("_%1").arg(++Ultima)));
    Sessao->SetDadosLogin(Login);
    return Sessao;
}

TDM_Dados::~TDM_Dados() {
    if (FTransacao && FTransacao->Ativa()) {
        try {
            while (FTransacao->Ativa()) {
                FTransacao->Desfazer();
            }
        } catch (...) { // closing the connection ends it anyway
        }
    }
    FTransacao.reset();
    for (const QString& nome : {FNomeConexao, FNomeConexaoLeitura}) {
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    if (FDoProcesso) {
        GDMDados = nullptr;
    }
}

QSqlDatabase TDM_Dados::OS_DBSERVER() const {
    return QSqlDatabase::database(FNomeConexao, false);
}

void TDM_Dados::Conectar() {
    QSqlDatabase db = QSqlDatabase::addDatabase(Dialeto().Driver(), FNomeConexao);
    if (!db.isValid()) {
        throw EBanco("Driver de banco de dados indisponível: " + db.driverName().toStdString());
    }
    // Amounts come back as the server's text, so no value passes through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    Dialeto().ConfigurarConexao(db, FConfiguracao);
    if (!db.open()) {
        throw EBanco(TextoErro(db.lastError()));
    }
}

void TDM_Dados::PrepararSessao(const QSqlDatabase& db) const {
    Dialeto().PrepararSessao(db, FConfiguracao);
}

QSqlDatabase TDM_Dados::ConexaoLeitura() {
    if (!Dialeto().CursoresServidor()) {
        throw EBanco("Este banco de dados não lê listas por cursores.");
    }
    QSqlDatabase db = QSqlDatabase::database(FNomeConexaoLeitura, false);
    if (!db.isValid()) {
        db = QSqlDatabase::cloneDatabase(FNomeConexao, FNomeConexaoLeitura);
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    if (!db.isOpen()) {
        if (!db.open()) {
            throw EBanco(TextoErro(db.lastError()));
        }
        PrepararSessao(db);
        AplicarLogin(db, FDadosLogin);
    }
    return db;
}

const QSqlDriver* TDM_Dados::DriverLeitura() {
    return ConexaoLeitura().driver();
}

QString TDM_Dados::AbrirCursor(const QString& Select) {
    const QSqlDatabase db = ConexaoLeitura();
    if (FCursores.isEmpty()) {
        Banco::Executar(db, QStringLiteral("START TRANSACTION READ ONLY"));
    }
    const QString nome = QStringLiteral("varelo_cursor_%1").arg(++FUltimoCursor);
    // A statement that fails aborts the transaction; the savepoint keeps the other listings'
    // cursors alive.
    Banco::Executar(db, QStringLiteral("SAVEPOINT varelo_declarar"));
    try {
        Banco::Executar(db, QStringLiteral("DECLARE ") + nome +
                                QStringLiteral(" NO SCROLL CURSOR FOR ") + Select);
    } catch (...) {
        QSqlQuery desfazer(db);
        if (FCursores.isEmpty() ||
            !desfazer.exec(QStringLiteral("ROLLBACK TO SAVEPOINT varelo_declarar"))) {
            FCursores.clear();
            desfazer.exec(QStringLiteral("ROLLBACK"));
        }
        throw;
    }
    Banco::Executar(db, QStringLiteral("RELEASE SAVEPOINT varelo_declarar"));
    FCursores.insert(nome);
    return nome;
}

std::unique_ptr<QSqlQuery> TDM_Dados::BuscarCursor(const QString& Nome, int Linhas) {
    if (!FCursores.contains(Nome)) {
        throw EBanco("A leitura desta lista foi interrompida por um erro; atualize a lista.");
    }
    const QSqlDatabase db = ConexaoLeitura();
    // Not forward-only: the driver would then read row by row and could not tell the size.
    auto q = std::make_unique<QSqlQuery>(db);
    if (!q->exec(QStringLiteral("FETCH FORWARD %1 FROM ").arg(Linhas) + Nome)) {
        const QSqlError erro = q->lastError();
        FCursores.clear();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw EBanco(TextoErro(erro));
    }
    return q;
}

void TDM_Dados::FecharCursor(const QString& Nome) noexcept {
    if (!FCursores.remove(Nome)) {
        return;
    }
    const QSqlDatabase db = QSqlDatabase::database(FNomeConexaoLeitura, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CLOSE ") + Nome)) {
        FCursores.clear();
    }
    if (FCursores.isEmpty() && !q.exec(QStringLiteral("COMMIT"))) {
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

qint64 TDM_Dados::ProximoValor(const QString& Sequencia) const {
    static const QRegularExpression nome(QStringLiteral("^SEQ_[A-Z0-9_]+$"));
    const QString seq = Sequencia.trimmed().toUpper();
    if (!nome.match(seq).hasMatch()) {
        throw EBanco("Nome de sequência inválido: " + Sequencia.toStdString());
    }
    const QVariant v = Dialeto().ProximoValor(OS_DBSERVER(), seq);
    if (!v.isValid()) {
        throw EBanco("Sequência inexistente: " + seq.toStdString());
    }
    return v.toLongLong();
}

void TDM_Dados::SetDadosLogin(const TDadosLogin& Dados) {
    AplicarLogin(OS_DBSERVER(), Dados);
    const QSqlDatabase Leitura = QSqlDatabase::database(FNomeConexaoLeitura, false);
    if (Leitura.isValid() && Leitura.isOpen()) {
        AplicarLogin(Leitura, Dados);
    }
    FDadosLogin = Dados;
}

void TDM_Dados::EncerrarLogin() {
    if (!FDadosLogin.SessaoBanco.isEmpty()) {
        Dialeto().EncerrarSessao(OS_DBSERVER());
    }
    // The account's data key leaves memory with the login. A copy still held elsewhere (a pass
    // running on its own connection) shares the buffer: that one is only let go here.
    QByteArray& Chave = FDadosLogin.ChaveSegredos;
    if (Chave.isDetached() && !Chave.isEmpty()) {
        OPENSSL_cleanse(Chave.data(), static_cast<size_t>(Chave.size()));
    }
    SetDadosLogin(TDadosLogin{});
}

void TDM_Dados::AplicarLogin(const QSqlDatabase& Conexao, const TDadosLogin& Dados) const {
    bool ok = false;
    const qint64 id = Dados.IDUsuario.trimmed().toLongLong(&ok);
    Dialeto().DefinirUsuarioSessao(Conexao, ok ? std::optional<qint64>(id) : std::nullopt,
                                   Dados.SessaoBanco);
}

void TDM_Dados::DefinirNotificacao(std::shared_ptr<INotificacaoProcessamento> Notificacao) {
    FNotificacao = std::move(Notificacao);
}

void TDM_Dados::NotificacaoInicioProcessamento() {
    if (FNotificacao) {
        FNotificacao->NotificacaoInicioProcessamento();
    }
}

void TDM_Dados::NotificacaoFinalProcessamento() {
    if (FNotificacao) {
        FNotificacao->NotificacaoFinalProcessamento();
    }
}

void TDM_Dados::RegistrarSkin(int pItemIndexSkin) {
    Configuracao::Abrir()->setValue(QStringLiteral("Skin"), QString::number(pItemIndexSkin));
}

QString TDM_Dados::LerSkin() {
    const QString valor = Configuracao::Abrir()->value(QStringLiteral("Skin")).toString();
    return valor.isEmpty() ? QStringLiteral("0") : valor;
}

TDM_Dados& DadosDoProcesso() {
    TDM_Dados* dados = DM_Dados();
    if (dados == nullptr) {
        throw EBanco("O módulo de dados não foi criado.");
    }
    return *dados;
}
