/*
 * Collects one instance of each register entity class, all built on the same data module, so a
 * test can loop over the whole set instead of naming each class.
 */
#pragma once

// Every register entity, for the tests that hold for all of them.
#include "U_ClubeDesportivo.h"
#include "U_ComercializacaoProdRural.h"
#include "U_ContaCloud.h"
#include "U_Contrib_SoftHouse.h"
#include "U_Contribuinte.h"
#include "U_DoctoFiscal.h"
#include "U_EspetaculoDesportivo.h"
#include "U_InfoSuspensao.h"
#include "U_IngressoDesportivo.h"
#include "U_Municipio.h"
#include "U_OutrasReceitasDesportivas.h"
#include "U_Participante.h"
#include "U_PracaDesportiva.h"
#include "U_ProcessoAdmJud.h"
#include "U_ProdutoServico.h"
#include "U_ReceitaBruta.h"
#include "U_Recurso.h"
#include "U_SoftHouse.h"
#include "U_UF.h"
#include "U_Usuario.h"

#include <memory>
#include <vector>

// Each call builds new instances that the caller owns through the returned vector. The order is
// fixed, so a failure is reported at the same place on every run.
inline std::vector<std::unique_ptr<TClasseNegocio>> TodasEntidades(TDM_Dados& Dados) {
    std::vector<std::unique_ptr<TClasseNegocio>> e;
    e.push_back(std::make_unique<TUF>(Dados));
    e.push_back(std::make_unique<TMunicipio>(Dados));
    e.push_back(std::make_unique<TContaCloud>(Dados));
    e.push_back(std::make_unique<TUsuario>(Dados));
    e.push_back(std::make_unique<TContribuinte>(Dados));
    e.push_back(std::make_unique<TSoftHouse>(Dados));
    e.push_back(std::make_unique<TContrib_SoftHouse>(Dados));
    e.push_back(std::make_unique<TProcessoAdmJud>(Dados));
    e.push_back(std::make_unique<TInfoSuspensao>(Dados));
    e.push_back(std::make_unique<TParticipante>(Dados));
    e.push_back(std::make_unique<TProdutoServico>(Dados));
    e.push_back(std::make_unique<TDoctoFiscal>(Dados));
    // Child entities, such as a document's items and processes, are listed right after the entity
    // they belong to, and are checked by the same loops as any other entity.
    e.push_back(std::make_unique<TDoctoFiscalItem>(Dados));
    e.push_back(std::make_unique<TDoctoFiscalProc>(Dados));
    e.push_back(std::make_unique<TRecursoCAB>(Dados));
    e.push_back(std::make_unique<TRecursoDET>(Dados));
    e.push_back(std::make_unique<TRecursoProc>(Dados));
    e.push_back(std::make_unique<TComercializacaoProdRural>(Dados));
    e.push_back(std::make_unique<TIndicativoComercializacao>(Dados));
    e.push_back(std::make_unique<TIndicativoComercializacaoProcesso>(Dados));
    e.push_back(std::make_unique<TPracaDesportiva>(Dados));
    e.push_back(std::make_unique<TClubeDesportivo>(Dados));
    e.push_back(std::make_unique<TEspetaculoDesportivo>(Dados));
    e.push_back(std::make_unique<TEspetaculoDesportivoProc>(Dados));
    e.push_back(std::make_unique<TIngressoDesportivo>(Dados));
    e.push_back(std::make_unique<TOutrasReceitasDesportivas>(Dados));
    e.push_back(std::make_unique<TReceitaBruta>(Dados));
    e.push_back(std::make_unique<TReceitaBrutaAjustes>(Dados));
    e.push_back(std::make_unique<TReceitaBrutaProc>(Dados));
    return e;
}
