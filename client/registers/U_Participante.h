#pragma once

#include "U_ClasseNegocio.h"

// The other parties of a contributor: companies it contracts or serves, associations, buyers.
class TParticipante : public TClasseNegocio {
public:
    explicit TParticipante(TDM_Dados& ConexaoServidor);

    std::span<const TColuna> Colunas() const override;
    QString SQLListarDados() const override;
    void EfetuarPreValidacao(TDataSet& DataSet, TTipoOperacao pTipoOperacao) const override;
    qint64 PegarProximoSequencial() const override;

    // Each entry also carries the participant's inscription kind (TIPO_INSCRICAO).
    static TComandoSQL SQLComboParticipante();
    // Empty when the logged contributor has no such participant.
    static QString RetornaCNPJParticipante(const QVariant& ID_Participante);
};
