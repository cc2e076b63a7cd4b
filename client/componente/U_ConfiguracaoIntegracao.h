#pragma once

#include <QString>

// The integration settings (QSettings group "Integracao"; the environment variables override).
namespace ConfiguracaoIntegracao {

// The EFD-Reinf layout the client generates and declares (VersaoManual, verProc).
inline const QString VersaoLayout = QStringLiteral("1.4.00");

// Integracao/CnpjSoftwareHouse, VARELO_CNPJ_SH: the publisher's CNPJ.
QString CnpjSoftwareHouse();
// Integracao/TokenSoftwareHouse, VARELO_TOKEN_SH.
QString TokenSoftwareHouse();
// Integracao/EnderecoServico, VARELO_SERVICO: the transmission service's base address. Throws
// std::runtime_error when it is not https, unless it is http to this machine.
QString EnderecoServico();
// Integracao/EnvioAbandonadoS, VARELO_ENVIO_ABANDONADO_S (default 300): the age, on the
// database server's clock, after which a send's mark on its log row counts as left by a
// process that did not finish. Longer than a send may take.
int EnvioAbandonadoS();
// The folder that holds "Token/EFD-Reinf/": Integracao/PastaComponente or
// VARELO_PASTA_COMPONENTE, else the executable's folder when it has one, else the installed
// data folder; ends with "/".
QString PastaComponente();

} // namespace ConfiguracaoIntegracao
