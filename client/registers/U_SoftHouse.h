#pragma once

#include "U_ClasseNegocio.h"

// The software houses of an account (R-1000). Number 1 is the maker's own entry: read, never
// written through the registers.
class TSoftHouse : public TClasseNegocio {
public:
    explicit TSoftHouse(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    static TComandoSQL SQLComboSoftHouse();
    // Empty when the account has no such software house.
    static QString RetornaNomeSoftHouse(const QVariant& IdSoftHouse);

    static const QString MensagemSoftHouseReservada;
};
