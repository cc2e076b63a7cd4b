// varelo-cli: the headless front of the client, for automation, servers and tests.
#include "U_AcessoConta.h"
#include "U_BancoDemo.h"
#include "U_DMDados.h"
#include "U_DataSet.h"
#include "U_EsquemaBanco.h"
#include "U_EstacoesBanco.h"
#include "U_FuncoesBasicas.h"
#include "U_LoginServico.h"
#include "U_OperacoesEscrituracao.h"
#include "U_PasseIntegracao.h"
#include "U_ReinfIntegracaoPrincipal.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace {

int Uso(QTextStream& saida, int codigo) {
    saida << "uso: varelo-cli --versao\n"
             "       varelo-cli db init [--demo] [--estacao PAPEL] [--banco URL]\n"
             "       varelo-cli --conta LOGIN --usuario LOGIN [--contribuinte ID] [--banco URL] "
             "COMANDO\n"
             "  COMANDO:\n"
             "    sincronizar [--pausa SEGUNDOS]\n"
             "    log listar [--filtro \"PENDENTE;ERRO;DESCARTADO;PROCESSADO\"] [--json]\n"
             "    log historico ID [--json]\n"
             "    log descartar ID | log reenviar ID\n"
             "    log trocar-recibo ID RECIBO | log tipo-alteracao ID I|A\n"
             "    fechar --periodo MM/AAAA | reabrir --periodo MM/AAAA\n"
             "    excluir --evento R-2010 --recibo RECIBO --periodo MM/AAAA\n"
             "    acesso revogar ID_USUARIO   (administrador: revoga as chaves de acesso)\n"
             "    acesso rotacionar [--revogar-todas]   (administrador: nova chave dos segredos\n"
             "        da conta; pede a senha da conta, VARELO_SENHA_ROTACAO)\n"
             "  senhas: VARELO_SENHA_CONTA e VARELO_SENHA_USUARIO, ou pedidas no terminal\n"
             "  URL: sqlite:CAMINHO ou postgresql://usuario:senha@servidor:porta/banco\n";
    saida.flush();
    return codigo;
}

void MostrarDemo(const TResultadoDemo& r, QTextStream& saida) {
    if (!r.Criada) {
        saida << "A conta de demonstração " << BancoDemo::EmailConta << " já existe (id "
              << r.IdContaCloud << "); nada foi acrescentado.\n";
        return;
    }
    saida << "Conta de demonstração: " << BancoDemo::EmailConta << " (id " << r.IdContaCloud
          << ")\n"
          << "Usuário administrador: " << BancoDemo::EmailConta << " (id " << r.IdUsuario << ")\n"
          << "Contribuinte: " << r.CNPJ << " - " << r.RazaoSocial << " (id " << r.IdContribuinte
          << ")\n"
          << "Certificado: " << r.NomeCertificado << "\n"
          << "Linhas pendentes:";
    QString separador = QStringLiteral(" ");
    for (const auto& [evento, linhas] : r.Pendentes) {
        saida << separador << "R-" << evento << " " << linhas;
        separador = QStringLiteral(", ");
    }
    saida << "\n";
}

// Creates the schema on an empty database or brings it to the program's version; --demo then
// adds the demonstration account and its data.
int DbInit(const QStringList& args, QTextStream& saida, QTextStream& erro) {
    QString url;
    QString estacao;
    bool demo = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--demo")) {
            demo = true;
        } else if (args[i] == QStringLiteral("--estacao") && i + 1 < args.size()) {
            estacao = args[++i];
        } else if (args[i].startsWith(QStringLiteral("--estacao="))) {
            estacao = args[i].mid(10);
        } else if (args[i] == QStringLiteral("--banco") && i + 1 < args.size()) {
            url = args[++i];
        } else if (args[i].startsWith(QStringLiteral("--banco="))) {
            url = args[i].mid(8);
        } else {
            return Uso(erro, 2);
        }
    }
    try {
        const TConfiguracaoBanco configuracao = TConfiguracaoBanco::Escolhida(url);
        saida << "Banco de dados: " << configuracao.Descricao() << "\n";
        TDM_Dados dados(configuracao);
        if (!estacao.isEmpty() && !dados.Dialeto().LoginNoServidor()) {
            erro << "--estacao vale só para PostgreSQL: um arquivo SQLite é de um usuário só.\n";
            return 2;
        }
        const TResultadoAtualizacao r = EsquemaBanco::Atualizar(dados);
        if (r.Aplicadas.isEmpty()) {
            saida << "O esquema já está na versão " << r.VersaoAtual << "; nada a fazer.\n";
        } else {
            for (const QString& v : r.Aplicadas) {
                saida << "Versão aplicada: " << v << "\n";
            }
            saida << "Esquema na versão " << r.VersaoAtual << " (antes: " << r.VersaoAnterior
                  << ").\n";
        }
        if (dados.Dialeto().LoginNoServidor()) {
            const int Papeis = EstacoesBanco::ConcederNovamente(dados);
            if (Papeis > 0 && !r.Aplicadas.isEmpty()) {
                saida << "Direitos das estações revistos (" << Papeis << " papel(éis)).\n";
            }
            if (!estacao.isEmpty()) {
                const QString senha = EstacoesBanco::Conceder(dados, estacao);
                if (senha.isEmpty()) {
                    saida << "Papel das estações: " << estacao << " (já existia; senha mantida).\n";
                } else {
                    saida << "Papel das estações criado: " << estacao << "\n"
                          << "Senha do papel (guarde; não será mostrada de novo): " << senha
                          << "\n";
                }
                saida << "Nas estações: Banco/Url = postgresql://" << estacao << "@"
                      << configuracao.Servidor << ":" << configuracao.Porta << "/"
                      << configuracao.NomeBanco << " e Banco/Senha = a senha do papel.\n";
            }
        }
        if (demo) {
            MostrarDemo(BancoDemo::Criar(dados), saida);
        }
        return 0;
    } catch (const std::exception& e) {
        saida.flush();
        erro << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

// Session commands ------------------------------------------------------------------------------

// A command line that cannot be understood.
class EUso : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TLinhaComando {
    QString Conta;
    QString Usuario;
    QString Contribuinte;
    QString Banco;
    QStringList Comando; // the command and its own arguments, in order
};

// --conta, --usuario, --contribuinte and --banco may stand anywhere; the rest is the command.
TLinhaComando LerLinhaComando(const QStringList& args) {
    TLinhaComando l;
    const QMap<QString, QString*> Globais = {{QStringLiteral("--conta"), &l.Conta},
                                             {QStringLiteral("--usuario"), &l.Usuario},
                                             {QStringLiteral("--contribuinte"), &l.Contribuinte},
                                             {QStringLiteral("--banco"), &l.Banco}};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const qsizetype igual = args[i].indexOf(QLatin1Char('='));
        const QString nome = igual > 0 ? args[i].left(igual) : args[i];
        if (QString* destino = Globais.value(nome, nullptr); destino != nullptr) {
            if (igual > 0) {
                *destino = args[i].mid(igual + 1);
            } else if (i + 1 < args.size()) {
                *destino = args[++i];
            } else {
                throw EUso("falta o valor de " + nome.toStdString());
            }
        } else {
            l.Comando << args[i];
        }
    }
    if (l.Conta.isEmpty() || l.Usuario.isEmpty() || l.Comando.isEmpty()) {
        throw EUso("--conta, --usuario e o comando são obrigatórios");
    }
    return l;
}

// The value of option Nome among a command's arguments (also "--nome=valor"); Sinalizadores
// lists the options without a value. Anything else is a usage error.
class TOpcoesComando {
public:
    TOpcoesComando(const QStringList& args, const QStringList& ComValor,
                   const QStringList& Sinalizadores = {}) {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const qsizetype igual = args[i].indexOf(QLatin1Char('='));
            const QString nome = igual > 0 ? args[i].left(igual) : args[i];
            if (ComValor.contains(nome)) {
                if (igual > 0) {
                    FValores.insert(nome, args[i].mid(igual + 1));
                } else if (i + 1 < args.size()) {
                    FValores.insert(nome, args[++i]);
                } else {
                    throw EUso("falta o valor de " + nome.toStdString());
                }
            } else if (igual < 0 && Sinalizadores.contains(nome)) {
                FValores.insert(nome, QString());
            } else if (nome.startsWith(QLatin1String("--"))) {
                throw EUso("opção desconhecida: " + nome.toStdString());
            } else {
                FPosicionais << args[i];
            }
        }
    }
    bool Tem(const QString& Nome) const { return FValores.contains(Nome); }
    QString Valor(const QString& Nome) const { return FValores.value(Nome); }
    QString Exigir(const QString& Nome) const {
        if (!Tem(Nome)) {
            throw EUso("falta " + Nome.toStdString());
        }
        return Valor(Nome);
    }
    const QStringList& Posicionais() const { return FPosicionais; }

private:
    QMap<QString, QString> FValores;
    QStringList FPosicionais;
};

qint64 IdLogArgumento(const QString& Texto) {
    bool ok = false;
    const qint64 Id = Texto.toLongLong(&ok);
    if (!ok || Id <= 0) {
        throw EUso("ID de log inválido: " + Texto.toStdString());
    }
    return Id;
}

// "MM/YYYY" as the first day of the month.
QDate PeriodoArgumento(const QString& Texto) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d{2})/(\\d{4})$")).match(Texto.trimmed());
    const QDate Data =
        m.hasMatch() ? QDate(m.captured(2).toInt(), m.captured(1).toInt(), 1) : QDate();
    if (!Data.isValid()) {
        throw EUso("período inválido (MM/AAAA): " + Texto.toStdString());
    }
    return Data;
}

// Restores the terminal's echo however the prompt ends.
class TSemEco {
public:
    explicit TSemEco(int Descritor) : FDescritor(Descritor) {
        FAtivo = tcgetattr(FDescritor, &FAnterior) == 0;
        if (FAtivo) {
            termios SemEco = FAnterior;
            SemEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(FDescritor, TCSAFLUSH, &SemEco);
        }
    }
    ~TSemEco() {
        if (FAtivo) {
            tcsetattr(FDescritor, TCSAFLUSH, &FAnterior);
        }
    }
    TSemEco(const TSemEco&) = delete;
    TSemEco& operator=(const TSemEco&) = delete;

private:
    int FDescritor;
    termios FAnterior{};
    bool FAtivo = false;
};

struct TFecharArquivo {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// From the environment variable, else typed on the terminal without echo.
QString Senha(const char* Variavel, const QString& Pergunta) {
    if (qEnvironmentVariableIsSet(Variavel)) {
        return qEnvironmentVariable(Variavel);
    }
    const std::unique_ptr<std::FILE, TFecharArquivo> Terminal(std::fopen("/dev/tty", "r+"));
    if (!Terminal) {
        throw std::runtime_error(std::string(Variavel) +
                                 " não definida e não há terminal para pedir a senha.");
    }
    std::fputs(Pergunta.toLocal8Bit().constData(), Terminal.get());
    std::fflush(Terminal.get());
    QByteArray Lida;
    {
        const TSemEco SemEco(fileno(Terminal.get()));
        for (int c = std::fgetc(Terminal.get()); c != EOF && c != '\n';
             c = std::fgetc(Terminal.get())) {
            Lida.append(static_cast<char>(c));
        }
    }
    std::fputs("\n", Terminal.get());
    return QString::fromLocal8Bit(Lida);
}

QString TextoValor(const QVariant& v) {
    if (v.isNull()) {
        return QString();
    }
    if (v.typeId() == QMetaType::QDate) {
        return v.toDate().toString(Qt::ISODate);
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return v.toString();
}

QJsonValue ValorJson(const QVariant& v) {
    if (v.isNull()) {
        return QJsonValue(QJsonValue::Null);
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    default:
        return QJsonValue(TextoValor(v));
    }
}

// Every row of an open dataset as JSON objects keyed by the lower-case column names.
QJsonArray LinhasJson(TDataSet& d) {
    QJsonArray Linhas;
    for (int l = 0; l < d.RecordCount(); ++l) {
        QJsonObject o;
        for (int c = 0; c < d.FieldCount(); ++c) {
            o.insert(d.Field(c).Nome.toLower(), ValorJson(d.Value(l, c)));
        }
        Linhas.append(o);
    }
    return Linhas;
}

// A log row of the login contributor, as the pass report shows it.
struct TEstadoLog {
    int Tipo = 0;
    QString Status;
    QString Recibo;
    QString Lote;
    QString StatusLog;
};

class TSessao {
public:
    TSessao(TDM_Dados& Dados, QTextStream& Saida) : FDados(Dados), FSaida(Saida) {}

    int Executar(const QStringList& Comando) {
        const QString Nome = Comando.value(0);
        const QStringList Args = Comando.mid(1);
        if (Nome == QLatin1String("sincronizar")) {
            return Sincronizar(Args);
        }
        if (Nome == QLatin1String("log")) {
            return Log(Args);
        }
        if (Nome == QLatin1String("fechar") || Nome == QLatin1String("reabrir")) {
            return FecharReabrir(Nome == QLatin1String("fechar"), Args);
        }
        if (Nome == QLatin1String("excluir")) {
            return Excluir(Args);
        }
        if (Nome == QLatin1String("acesso") && Args.value(0) == QLatin1String("rotacionar")) {
            return Rotacionar(Args.contains(QStringLiteral("--revogar-todas")));
        }
        if (Nome == QLatin1String("acesso")) {
            const int Revogadas = AcessoConta::RevogarAcesso(FDados, Args.value(1));
            FSaida << "Chaves de acesso revogadas do usuário " << Args.value(1) << ": " << Revogadas
                   << "\n";
            return 0;
        }
        throw EUso("comando desconhecido: " + Nome.toStdString());
    }

    // Parses what Executar would run, before any login is asked for.
    static void Validar(const QStringList& Comando) {
        const QString Nome = Comando.value(0);
        const QStringList Args = Comando.mid(1);
        if (Nome == QLatin1String("sincronizar")) {
            const TOpcoesComando o(Args, {QStringLiteral("--pausa")});
            if (!o.Posicionais().isEmpty()) {
                throw EUso("argumento a mais para sincronizar");
            }
            if (o.Tem(QStringLiteral("--pausa"))) {
                bool ok = false;
                if (o.Valor(QStringLiteral("--pausa")).toInt(&ok) < 0 || !ok) {
                    throw EUso("--pausa: segundos inválidos");
                }
            }
        } else if (Nome == QLatin1String("log")) {
            ValidarLog(Args);
        } else if (Nome == QLatin1String("fechar") || Nome == QLatin1String("reabrir")) {
            const TOpcoesComando o(Args, {QStringLiteral("--periodo")});
            PeriodoArgumento(o.Exigir(QStringLiteral("--periodo")));
            if (!o.Posicionais().isEmpty()) {
                throw EUso("argumento a mais para " + Nome.toStdString());
            }
        } else if (Nome == QLatin1String("excluir")) {
            const TOpcoesComando o(Args, {QStringLiteral("--evento"), QStringLiteral("--recibo"),
                                          QStringLiteral("--periodo")});
            EventoExclusao(o.Exigir(QStringLiteral("--evento")));
            o.Exigir(QStringLiteral("--recibo"));
            PeriodoArgumento(o.Exigir(QStringLiteral("--periodo")));
            if (!o.Posicionais().isEmpty()) {
                throw EUso("argumento a mais para excluir");
            }
        } else if (Nome == QLatin1String("acesso") &&
                   Args.value(0) == QLatin1String("rotacionar")) {
            if (Args.size() > 2 ||
                (Args.size() == 2 && Args[1] != QLatin1String("--revogar-todas"))) {
                throw EUso("acesso rotacionar [--revogar-todas]");
            }
        } else if (Nome == QLatin1String("acesso")) {
            bool Numero = false;
            if (Args.size() != 2 || Args[0] != QLatin1String("revogar") ||
                Args[1].toLongLong(&Numero) <= 0 || !Numero) {
                throw EUso("acesso revogar ID_USUARIO");
            }
        } else {
            throw EUso("comando desconhecido: " + Nome.toStdString());
        }
    }

private:
    // The account password is asked again: the login may have used an access key.
    int Rotacionar(bool RevogarTodas) {
        const QString SenhaConta =
            Senha("VARELO_SENHA_ROTACAO",
                  QStringLiteral("Senha da conta %1 (para a nova chave dos segredos): ")
                      .arg(FDados.DadosLogin().EmailContaCloud));
        const AcessoConta::TRotacao r =
            AcessoConta::RotacionarChave(FDados, SenhaConta, RevogarTodas);
        FSaida << "Nova chave dos segredos da conta: " << r.Recifrados
               << " segredo(s) cifrado(s) de novo; as chaves de acesso "
               << (RevogarTodas ? "foram revogadas" : "entram sem a chave (envie o acesso de novo)")
               << ".\n";
        for (const QString& Contribuinte : r.ARedigitar) {
            FSaida << "Digite de novo a senha e o PIN do certificado de " << Contribuinte << "\n";
        }
        return 0;
    }

    // The window's filter: rows awaiting an answer always, then the ticked items.
    static QString FiltroSelecionado(const QString& Itens) {
        QString Filtro = QStringLiteral("EMPROCESSAMENTO;ENVIADO;");
        const QStringList Permitidos = {QStringLiteral("PENDENTE"), QStringLiteral("ERRO"),
                                        QStringLiteral("DESCARTADO"), QStringLiteral("PROCESSADO")};
        for (const QString& Item : Itens.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString Nome = Item.trimmed().toUpper();
            if (!Permitidos.contains(Nome)) {
                throw EUso("--filtro: status desconhecido " + Item.toStdString() +
                           " (PENDENTE, ERRO, DESCARTADO, PROCESSADO)");
            }
            Filtro += Nome + QLatin1Char(';');
        }
        Filtro.chop(1);
        return Filtro;
    }

    static QString EventoExclusao(const QString& Evento) {
        for (const QString& Item : TOperacoesEscrituracao::TiposEventoExclusao()) {
            if (Item.section(QLatin1Char(' '), 0, 0)
                    .compare(Evento.trimmed(), Qt::CaseInsensitive) == 0) {
                return Item;
            }
        }
        QStringList Codigos;
        for (const QString& Item : TOperacoesEscrituracao::TiposEventoExclusao()) {
            Codigos << Item.section(QLatin1Char(' '), 0, 0);
        }
        throw EUso("--evento: " + Evento.toStdString() + " não é um de " +
                   Codigos.join(QStringLiteral(", ")).toStdString());
    }

    static void ValidarLog(const QStringList& Args) {
        const QString Sub = Args.value(0);
        const QStringList Resto = Args.mid(1);
        if (Sub == QLatin1String("listar")) {
            const TOpcoesComando o(Resto, {QStringLiteral("--filtro")}, {QStringLiteral("--json")});
            FiltroSelecionado(o.Valor(QStringLiteral("--filtro")));
            if (!o.Posicionais().isEmpty()) {
                throw EUso("argumento a mais para log listar");
            }
            return;
        }
        const TOpcoesComando o(Resto, {}, {QStringLiteral("--json")});
        const QStringList& p = o.Posicionais();
        const QMap<QString, int> Aridade = {{QStringLiteral("historico"), 1},
                                            {QStringLiteral("descartar"), 1},
                                            {QStringLiteral("reenviar"), 1},
                                            {QStringLiteral("trocar-recibo"), 2},
                                            {QStringLiteral("tipo-alteracao"), 2}};
        if (!Aridade.contains(Sub)) {
            throw EUso("log: subcomando desconhecido: " + Sub.toStdString());
        }
        if (p.size() != Aridade.value(Sub) ||
            (o.Tem(QStringLiteral("--json")) && Sub != QLatin1String("historico"))) {
            throw EUso("log " + Sub.toStdString() + ": argumentos inválidos");
        }
        IdLogArgumento(p[0]);
        if (Sub == QLatin1String("tipo-alteracao") && p[1] != QLatin1String("I") &&
            p[1] != QLatin1String("A")) {
            throw EUso("log tipo-alteracao: I (inclusão) ou A (alteração)");
        }
    }

    const TDadosLogin& Login() const { return FDados.DadosLogin(); }

    std::unique_ptr<TReinfIntegracaoPrincipal> Driver() const {
        auto Driver = std::make_unique<TReinfIntegracaoPrincipal>(FDados);
        Driver->SetIdContaCloud(Login().IDContaCloud.toInt());
        Driver->SetIdContribuinte(Login().IDContribuinteLogado.toInt());
        Driver->SetIdUsuario(Login().IDUsuario.toInt());
        return Driver;
    }

    QMap<qint64, TEstadoLog> EstadoLog() const {
        QSqlQuery q = Banco::Executar(
            FDados.OS_DBSERVER(),
            QStringLiteral(
                "SELECT id_log, tipo_id_registro, flg_status, num_recibo, "
                "id_lote_envio, flg_status_log FROM tb_log_integracao WHERE id_contacloud = ? AND "
                "id_contribuinte = ?"),
            {Login().IDContaCloud.toLongLong(), Login().IDContribuinteLogado.toLongLong()});
        QMap<qint64, TEstadoLog> Estado;
        while (q.next()) {
            Estado.insert(q.value(0).toLongLong(),
                          {q.value(1).toInt(), TextoValor(q.value(2)), TextoValor(q.value(3)),
                           TextoValor(q.value(4)), TextoValor(q.value(5))});
        }
        return Estado;
    }

    // One line per row the run changed: id_log, event, status before -> after.
    void MostrarMudancas(const QMap<qint64, TEstadoLog>& Antes,
                         const QMap<qint64, TEstadoLog>& Depois) const {
        int Mudancas = 0;
        for (auto it = Depois.cbegin(); it != Depois.cend(); ++it) {
            const TEstadoLog Anterior = Antes.value(it.key());
            const TEstadoLog& Atual = it.value();
            if (Antes.contains(it.key()) && Anterior.Status == Atual.Status &&
                Anterior.Recibo == Atual.Recibo && Anterior.Lote == Atual.Lote) {
                continue;
            }
            ++Mudancas;
            FSaida << "  " << it.key() << "  R-" << Atual.Tipo << "  "
                   << (Anterior.Status.isEmpty() ? QStringLiteral("-") : Anterior.Status) << " -> "
                   << (Atual.Status.isEmpty() ? QStringLiteral("-") : Atual.Status);
            if (Atual.Lote != Anterior.Lote && !Atual.Lote.isEmpty()) {
                FSaida << "  lote " << Atual.Lote;
            }
            if (Atual.Recibo != Anterior.Recibo && !Atual.Recibo.isEmpty()) {
                FSaida << "  recibo " << Atual.Recibo;
            }
            FSaida << "\n";
        }
        if (Mudancas == 0) {
            FSaida << "  nada a enviar ou consultar\n";
        }
        FSaida.flush();
    }

    // A pass as the window runs it, told on the standard output: each round's changes, the
    // pause, and the same summary.
    class TObservadorCli : public IObservadorPasse {
    public:
        explicit TObservadorCli(const TSessao& Cli) : FCli(Cli) {}
        void InicioRodada(int Numero) override {
            FAntes = FCli.EstadoLog();
            FCli.FSaida << "Rodada " << Numero << ":\n";
            FCli.FSaida.flush();
        }
        void FimRodada(int /*Numero*/) override { FCli.MostrarMudancas(FAntes, FCli.EstadoLog()); }
        bool Aguardar(int Ms) override {
            if (Ms > 0) {
                FCli.FSaida << "Aguardando " << (Ms + 999) / 1000
                            << " s para consultar os lotes...\n";
                FCli.FSaida.flush();
                QThread::msleep(static_cast<unsigned long>(Ms));
            }
            return true;
        }

    private:
        const TSessao& FCli;
        QMap<qint64, TEstadoLog> FAntes;
    };

    int Sincronizar(const QStringList& Args) {
        const TOpcoesComando o(Args, {QStringLiteral("--pausa")});
        const int PausaMs = o.Tem(QStringLiteral("--pausa"))
                                ? o.Valor(QStringLiteral("--pausa")).toInt() * 1000
                                : TPasseIntegracao::PausaMs();
        TObservadorCli Observador(*this);
        const TResultadoPasse Resultado = TPasseIntegracao(FDados).Executar(Observador, PausaMs);
        if (Resultado.Falha) {
            std::rethrow_exception(Resultado.Falha);
        }
        FSaida << Resultado.Resumo.Texto() << "\n";
        return 0;
    }

    // The log row of the login contributor, or a failure naming it.
    TEstadoLog LinhaLog(qint64 IdLog) const {
        const QMap<qint64, TEstadoLog> Estado = EstadoLog();
        if (!Estado.contains(IdLog)) {
            throw std::runtime_error(
                QStringLiteral("Registro de log %1 não encontrado no contribuinte %2.")
                    .arg(IdLog)
                    .arg(Login().IDContribuinteLogado)
                    .toStdString());
        }
        return Estado.value(IdLog);
    }

    int Log(const QStringList& Args) {
        const QString Sub = Args.value(0);
        const QStringList Resto = Args.mid(1);
        if (Sub == QLatin1String("listar")) {
            const TOpcoesComando o(Resto, {QStringLiteral("--filtro")}, {QStringLiteral("--json")});
            const QString Filtro = FiltroSelecionado(o.Tem(QStringLiteral("--filtro"))
                                                         ? o.Valor(QStringLiteral("--filtro"))
                                                         : QStringLiteral("PENDENTE;ERRO"));
            TDataSet Lista(FDados);
            AbrirComando(Lista, TReinfIntegracaoPrincipal::SQLListaLog(Filtro));
            Lista.BuscarTodos();
            if (o.Tem(QStringLiteral("--json"))) {
                FSaida << QJsonDocument(LinhasJson(Lista)).toJson(QJsonDocument::Indented);
                return 0;
            }
            const QStringList Colunas = {QStringLiteral("ID_LOG"),
                                         QStringLiteral("PERIODO_APURACAO"),
                                         QStringLiteral("DES_TIPO_ID_REGISTRO"),
                                         QStringLiteral("TIPO_ALTERACAO"),
                                         QStringLiteral("FLG_STATUS"),
                                         QStringLiteral("FLG_STATUS_LOG"),
                                         QStringLiteral("NUM_RECIBO"),
                                         QStringLiteral("DES_AMBIENTE")};
            FSaida << Colunas.join(QLatin1Char('\t')).toLower() << "\n";
            for (int l = 0; l < Lista.RecordCount(); ++l) {
                Lista.MoveTo(l);
                QStringList Valores;
                for (const QString& c : Colunas) {
                    Valores << TextoValor(Lista.Value(c));
                }
                FSaida << Valores.join(QLatin1Char('\t')) << "\n";
            }
            return 0;
        }
        const TOpcoesComando o(Resto, {}, {QStringLiteral("--json")});
        const qint64 IdLog = IdLogArgumento(o.Posicionais().value(0));
        const TEstadoLog Antes = LinhaLog(IdLog);
        if (Sub == QLatin1String("historico")) {
            return Historico(IdLog, o.Tem(QStringLiteral("--json")));
        }
        if (Sub == QLatin1String("descartar") || Sub == QLatin1String("reenviar")) {
            const bool Descartar = Sub == QLatin1String("descartar");
            const auto Principal = Driver();
            const TReinfIntegracaoBase::TRecusa Recusa =
                Descartar ? Principal->DescartarLog(IdLog) : Principal->ReenviarLog(IdLog);
            if (Recusa != TReinfIntegracaoBase::TRecusa::Nenhuma) {
                throw std::runtime_error(
                    TReinfIntegracaoBase::TextoRecusa(Recusa, IdLog, Descartar).toStdString());
            }
            const TEstadoLog Depois = LinhaLog(IdLog);
            FSaida << IdLog << "  R-" << Depois.Tipo << "  " << Antes.Status << " -> "
                   << Depois.Status << "\n";
            return 0;
        }
        if (Sub == QLatin1String("trocar-recibo")) {
            Driver()->TrocarNumReciboAnterior(o.Posicionais().value(1), IdLog);
            FSaida << IdLog << "  recibo anterior: " << o.Posicionais().value(1) << "\n";
            return 0;
        }
        // tipo-alteracao
        TOperacoesEscrituracao(FDados).AlterarFlgIncAlt(IdLog, o.Posicionais().value(1));
        FSaida << IdLog << "  tipo de alteração: " << o.Posicionais().value(1) << "\n";
        return 0;
    }

    int Historico(qint64 IdLog, bool Json) {
        TDataSet Eventos(FDados);
        AbrirComando(
            Eventos,
            {QStringLiteral("select e.id_log_integracao_eventos, e.id_log, e.id_evento, "
                            "e.dta_operacao, e.flg_status, e.num_recibo, e.id_lote, "
                            "e.ocorrencias"
                            "  from tb_log_integracao_eventos e"
                            "   inner join tb_log_integracao l"
                            "      on l.id_contacloud = e.id_contacloud"
                            "     and l.id_contribuinte = e.id_contribuinte"
                            "     and l.id_log = e.id_log"
                            "  where "
                            "  e.id_contacloud = :id_contacloud and"
                            "  e.id_contribuinte = :id_contribuinte and"
                            "  e.id_log          = :id_log"
                            " order by e.dta_operacao desc, e.id_log_integracao_eventos desc"),
             {{QStringLiteral("ID_CONTACLOUD"), Login().IDContaCloud.toLongLong()},
              {QStringLiteral("ID_CONTRIBUINTE"), Login().IDContribuinteLogado.toLongLong()},
              {QStringLiteral("ID_LOG"), IdLog}}});
        Eventos.BuscarTodos();
        if (Json) {
            FSaida << QJsonDocument(LinhasJson(Eventos)).toJson(QJsonDocument::Indented);
            return 0;
        }
        for (int l = 0; l < Eventos.RecordCount(); ++l) {
            Eventos.MoveTo(l);
            FSaida << "ID Evento: " << TextoValor(Eventos.Value(QStringLiteral("ID_EVENTO")))
                   << "\nNum. Recibo: " << TextoValor(Eventos.Value(QStringLiteral("NUM_RECIBO")))
                   << "\nStatus: " << TextoValor(Eventos.Value(QStringLiteral("FLG_STATUS")))
                   << "\nInfo Evento: " << TextoValor(Eventos.Value(QStringLiteral("DTA_OPERACAO")))
                   << "\nID LOG: " << IdLog << "\n"
                   << TextoValor(Eventos.Value(QStringLiteral("OCORRENCIAS"))) << "\n----\n";
        }
        return 0;
    }

    // The permission rule of the closing group: the action's flag or an administrator.
    void ExigirPermissao(const QString& Flag, const char* Mensagem) const {
        if (Flag != QLatin1String("S") && Login().flg_is_Admin != QLatin1String("S")) {
            throw std::runtime_error(Mensagem);
        }
    }

    int FecharReabrir(bool Fechar, const QStringList& Args) {
        const TOpcoesComando o(Args, {QStringLiteral("--periodo")});
        const QDate Periodo = PeriodoArgumento(o.Exigir(QStringLiteral("--periodo")));
        const TOperacoesEscrituracao Operacoes(FDados);
        if (Fechar) {
            ExigirPermissao(Login().flg_evtfechamento,
                            "Usuário sem permissão para Fechamento de Eventos.");
            const qint64 Id = Operacoes.FecharEscrituracao(Periodo);
            FSaida << "R-2099 do período " << Periodo.toString(QStringLiteral("MM/yyyy"))
                   << " incluído: id_log " << Id << "\n";
        } else {
            ExigirPermissao(Login().flg_evtreabertura,
                            "Usuário sem permissão para Reabertura de Eventos.");
            const qint64 Id = Operacoes.ReabrirEscrituracao(Periodo);
            FSaida << "R-2098 do período " << Periodo.toString(QStringLiteral("MM/yyyy"))
                   << " incluído: id_log " << Id << "\n";
        }
        return 0;
    }

    int Excluir(const QStringList& Args) {
        const TOpcoesComando o(Args, {QStringLiteral("--evento"), QStringLiteral("--recibo"),
                                      QStringLiteral("--periodo")});
        const QString Evento = EventoExclusao(o.Exigir(QStringLiteral("--evento")));
        const QDate Periodo = PeriodoArgumento(o.Exigir(QStringLiteral("--periodo")));
        ExigirPermissao(Login().flg_evtexcluir, "Usuário sem permissão para Exclusão de Eventos.");
        const qint64 Id = TOperacoesEscrituracao(FDados).ExcluirRegistroEscrituracao(
            Evento, o.Exigir(QStringLiteral("--recibo")), Periodo);
        FSaida << "R-9000 incluído: id_log " << Id << "\n";
        return 0;
    }

    TDM_Dados& FDados;
    QTextStream& FSaida;
};

// Logs in as the desktop client does, then runs the command.
int Sessao(const QStringList& args, QTextStream& saida, QTextStream& erro) {
    TLinhaComando l;
    try {
        l = LerLinhaComando(args);
        TSessao::Validar(l.Comando);
    } catch (const EUso& e) {
        erro << "varelo-cli: " << QString::fromUtf8(e.what()) << "\n";
        return Uso(erro, 2);
    }
    try {
        const QString SenhaConta =
            Senha("VARELO_SENHA_CONTA", QStringLiteral("Senha da conta %1: ").arg(l.Conta));
        TDM_Dados dados(TConfiguracaoBanco::Escolhida(l.Banco));
        TLoginServico Login(dados);
        Login.EntrarConta(l.Conta, SenhaConta);
        const QString SenhaUsuario =
            Senha("VARELO_SENHA_USUARIO", QStringLiteral("Senha do usuário %1: ").arg(l.Usuario));
        Login.EntrarUsuario(l.Usuario, SenhaUsuario, l.Contribuinte);
        TSessao Sessao(dados, saida);
        const int rc = Sessao.Executar(l.Comando);
        saida.flush();
        return rc;
    } catch (const std::exception& e) {
        saida.flush();
        erro << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnell"));
    QCoreApplication::setApplicationName(QStringLiteral("EFD-Varelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARELO_VERSAO));

    QTextStream saida(stdout);
    QTextStream erro(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("--versao")}) {
        saida << "varelo-cli " << VARELO_VERSAO << "\n";
        return 0;
    }
    if (args == QStringList{QStringLiteral("--ajuda")}) {
        return Uso(saida, 0);
    }
    if (!args.isEmpty() && args[0] == QStringLiteral("importar-acesso")) {
        // The access key goes to the system's secret store, which only the desktop program uses.
        erro << "O arquivo de acesso é importado pelo programa de janelas: varelo "
                "--importar-acesso ARQUIVO\n";
        return 2;
    }
    if (args.size() >= 2 && args[0] == QStringLiteral("db") && args[1] == QStringLiteral("init")) {
        return DbInit(args.mid(2), saida, erro);
    }
    if (!args.isEmpty()) {
        return Sessao(args, saida, erro);
    }
    return Uso(erro, 2);
}
