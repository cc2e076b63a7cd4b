#pragma once

#include <string>

namespace zel {

class TzelReinfXSDDataset;

// The XML of every principal record of the set (the writer behind AsXML; zelEscritaXml.cpp).
std::string GeraXMLEnvio(TzelReinfXSDDataset& dataset);
// The same, appended to `destino` (a document written around it is not copied again).
void GeraXMLEnvio(TzelReinfXSDDataset& dataset, std::string& destino);

// Fills empty tables from an XML document written for the same XSD.
void ConverterXMLParaDataSet(TzelReinfXSDDataset& dataset, const std::string& conteudo);

// Fills the tables from one TX2 event (the mapping's command and field sections).
void ConverterTx2ParaDataSet(TzelReinfXSDDataset& dataset, const std::string& conteudo);

} // namespace zel
