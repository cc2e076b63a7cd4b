#pragma once

#include "U_ClasseNegocio.h"

// The products and services a contributor invoices.
class TProdutoServico : public TClasseNegocio {
public:
    explicit TProdutoServico(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    qint64 PegarProximoSequencial() const override;

    static TComandoSQL SQLComboProdutoServico();
    static QString SQLComboTipoProdutoServico();
    static QString SQLComboCodTipoServico();
    // All activity codes, or only those of one kind ("S", "P", "R").
    static TComandoSQL SQLPesquisaCodigoAtividade(const QString& Tipo);
};
