#include "U_Configuracao.h"

namespace Configuracao {

std::unique_ptr<QSettings> Abrir() {
    return std::make_unique<QSettings>(Organizacao, Aplicacao);
}

QString Valor(const char* Variavel, const QString& Chave, const QString& Padrao) {
    const QString Ambiente = qEnvironmentVariable(Variavel);
    if (!Ambiente.isEmpty()) {
        return Ambiente;
    }
    return Abrir()->value(Chave, Padrao).toString();
}

QString EnderecoSite() {
    return Valor("VARELO_ENDERECO_SITE", QStringLiteral("Enderecos/Site"),
                 QStringLiteral("https://www.tarnell.com.br"));
}

QString EnderecoNoticias() {
    return Valor("VARELO_ENDERECO_NOTICIAS", QStringLiteral("Enderecos/Noticias"),
                 QStringLiteral("https://www.tarnell.com.br/noticias"));
}

QString EnderecoAjuda() {
    return Valor("VARELO_ENDERECO_AJUDA", QStringLiteral("Enderecos/Ajuda"),
                 QStringLiteral("https://ajuda.tarnell.com.br"));
}

QString EnderecoSuporte() {
    return Valor("VARELO_ENDERECO_SUPORTE", QStringLiteral("Enderecos/Suporte"),
                 QStringLiteral("https://suporte.tarnell.com.br"));
}

QString EnderecoDownload() {
    return Valor("VARELO_ENDERECO_DOWNLOAD", QStringLiteral("Enderecos/Download"),
                 QStringLiteral("https://www.tarnell.com.br/download/efd-varelo"));
}

} // namespace Configuracao
