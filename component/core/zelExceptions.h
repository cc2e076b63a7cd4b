#pragma once

#include <stdexcept>
#include <string>

namespace zel {

// Base of every error the component raises. The constructor of each class below
// EzelReinfException appends one line to the error log "reinf_exception.log"; the
// dataset engine's EzelXsdException tree writes nothing. A line that cannot be written is
// dropped: the error is raised all the same, with its own message.
class EzelException : public std::runtime_error {
public:
    explicit EzelException(const std::string& mensagem);
    // Class name as written in the error log and reported to callers.
    virtual const char* NomeClasse() const { return "EzelException"; }
};

class EzelReinfException : public EzelException {
public:
    // diretorioLog: DiretorioLogErro of the raising object; may be empty.
    EzelReinfException(const std::string& mensagem, const std::string& diretorioLog);
    const char* NomeClasse() const override { return "EzelReinfException"; }

    // The log file in force for this process: the first folder that could be made wins; one
    // that cannot gives way to the user's state folder ("" when neither can be made).
    static std::string ArquivoLog(const std::string& diretorioLog);

protected:
    struct SemLog {};
    // For subclasses: the line is written by the most-derived constructor, which knows
    // the class name.
    EzelReinfException(const std::string& mensagem, SemLog);
    void GravarLinha(const std::string& diretorioLog) const noexcept;
};

#define ZEL_EXCECAO_REINF(Nome)                                                                    \
    class Nome : public EzelReinfException {                                                       \
    public:                                                                                        \
        Nome(const std::string& mensagem, const std::string& diretorioLog)                         \
            : EzelReinfException(mensagem, SemLog{}) {                                             \
            GravarLinha(diretorioLog);                                                             \
        }                                                                                          \
        const char* NomeClasse() const override { return #Nome; }                                  \
    }

ZEL_EXCECAO_REINF(EzelReinfDirNotFoundException);
ZEL_EXCECAO_REINF(EzelReinfCheckParams);
ZEL_EXCECAO_REINF(EzelReinfDataSetNaoEncontradoException);
ZEL_EXCECAO_REINF(EzelReinfDataSetCreateException);
ZEL_EXCECAO_REINF(EzelReinfDataSetCampoNaoEncontradoException);
ZEL_EXCECAO_REINF(EzelReinfDataSetEditarException);
ZEL_EXCECAO_REINF(EzelReinfDataSetIncluirException);
ZEL_EXCECAO_REINF(EzelReinfDataSetTX2ConteudoInvalidoException);
ZEL_EXCECAO_REINF(EzelCertStoreException);
ZEL_EXCECAO_REINF(EzelTemplateNotFoundException);
ZEL_EXCECAO_REINF(EzelReinfSignatureException);
ZEL_EXCECAO_REINF(EzelReinfEmptyXMLException);
ZEL_EXCECAO_REINF(EzelReinfInvalidXMLException);
ZEL_EXCECAO_REINF(EzelReinfXMLEventoInvalidoException);

#undef ZEL_EXCECAO_REINF

// Errors of the dataset engine: no log line.
class EzelXsdException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual const char* NomeClasse() const { return "EzelXsdException"; }
};

class EzelXSDEmptyParent : public EzelXsdException {
public:
    using EzelXsdException::EzelXsdException;
    const char* NomeClasse() const override { return "EzelXSDEmptyParent"; }
};

class EzelXSDTx2EmptyParent : public EzelXSDEmptyParent {
public:
    using EzelXSDEmptyParent::EzelXSDEmptyParent;
    const char* NomeClasse() const override { return "EzelXSDTx2EmptyParent"; }
};

class EzelXSDFileNotFound : public EzelXsdException {
public:
    using EzelXsdException::EzelXsdException;
    const char* NomeClasse() const override { return "EzelXSDFileNotFound"; }
};

class EzelXSDStartNodeNotFound : public EzelXsdException {
public:
    using EzelXsdException::EzelXsdException;
    const char* NomeClasse() const override { return "EzelXSDStartNodeNotFound"; }
};

namespace detail {
// Forgets the folder that the first logged exception fixed, as a new process would.
void ReiniciarDiretorioLog();
// Where the log goes when the folder asked for cannot take it (an installed, read-only
// program): $XDG_STATE_HOME/EFD-Varelo/LogErro/, else ~/.local/state/EFD-Varelo/LogErro/.
std::string DiretorioLogDoUsuario();
// `preferida` (made with its parents) when a file can be written in it, else the user's
// state folder above; each with a trailing '/'.
std::string PastaLogGravavel(const std::string& preferida);
} // namespace detail

} // namespace zel
