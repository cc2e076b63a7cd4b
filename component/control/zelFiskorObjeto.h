/*
 * Objects at the boundary count their references atomically and delete themselves when the count
 * reaches zero. Guardar wraps a member body, clears the thread's error before running it, and
 * turns any exception into a status while keeping its message. Because of this, UltimoErro reports
 * only the latest guarded call on the thread. The Entregar helpers check the out-parameter before
 * doing anything else, so a null pointer gives zelPonteiroNulo rather than zelFalha.
 */
#pragma once

// What every object of the library boundary shares: reference counting, the per-thread
// error information and the guard that keeps exceptions inside the library.

#include "fiskor.h"
#include "zelHttp.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zel {

using namespace Fiskor_TLB;

// The failure of an indexed getter outside 0..Count-1.
class EzelIndiceInvalido : public std::out_of_range {
public:
    explicit EzelIndiceInvalido(std::int64_t indice);
};

// An operation this build cannot perform.
class EzelNaoDisponivel : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void DefinirUltimoErro(std::string mensagem);
const std::string& UltimoErroDaThread();

// Runs f(); a failure becomes a status with its message kept as this thread's error.
template <class F> zelStatus Guardar(F&& f) noexcept {
    try {
        // The error is cleared first, so a call that succeeds leaves an empty message rather than
        // the message of an earlier failure.
        DefinirUltimoErro({});
        std::forward<F>(f)();
        return zelOk;
    } catch (const EzelIndiceInvalido& e) {
        DefinirUltimoErro(e.what());
        return zelIndiceInvalido;
    } catch (const EzelNaoDisponivel& e) {
        DefinirUltimoErro(e.what());
        return zelNaoDisponivel;
    } catch (const EzelSemConexao& e) {
        DefinirUltimoErro(e.what());
        return zelSemConexao;
    } catch (const std::exception& e) {
        DefinirUltimoErro(e.what());
        return zelFalha;
    } catch (...) {
        DefinirUltimoErro("Erro inesperado.");
        return zelFalha;
    }
}

// Reference counting for an interface I; starts with one reference, owned by whoever
// created it (hold it in a zelPtr through zelPtr<T>::Anexar, or use Criar below).
template <class I> class TzelObjeto : public I {
public:
    TzelObjeto() = default;
    TzelObjeto(const TzelObjeto&) = delete;
    TzelObjeto& operator=(const TzelObjeto&) = delete;
    virtual ~TzelObjeto() = default;

    // The count is atomic, so references may be added and released from different threads.
    std::uint32_t AddRef() noexcept override { return ++FRefCount; }
    std::uint32_t Release() noexcept override {
        const std::uint32_t restam = --FRefCount;
        // When the count reaches zero the object deletes itself. The caller must not touch it
        // after that, even though the returned count is still valid.
        if (restam == 0) {
            delete this;
        }
        return restam;
    }
    zelStatus UltimoErro(IzelTexto** saida) noexcept override;

private:
    std::atomic<std::uint32_t> FRefCount{1};
};

class TzelTexto final : public IzelTexto {
public:
    explicit TzelTexto(std::string texto) : FTexto(std::move(texto)) {}
    std::uint32_t AddRef() noexcept override { return ++FRefCount; }
    std::uint32_t Release() noexcept override {
        const std::uint32_t restam = --FRefCount;
        if (restam == 0) {
            delete this;
        }
        return restam;
    }
    const char* Texto() const noexcept override { return FTexto.c_str(); }
    std::size_t Tamanho() const noexcept override { return FTexto.size(); }

private:
    // The destructor is private, so a TzelTexto can only be destroyed through Release. A stack
    // instance or an outside delete will not compile.
    ~TzelTexto() = default;
    std::string FTexto;
    std::atomic<std::uint32_t> FRefCount{1};
};

template <class T, class... A> zelPtr<T> Criar(A&&... args) {
    // Anexar takes over the one reference the object starts with, so the returned zelPtr is its
    // only owner.
    return zelPtr<T>::Anexar(new T(std::forward<A>(args)...));
}

// The out-parameter helpers of the guarded members.
inline void VerificarSaida(const void* saida) {
    if (saida == nullptr) {
        // Inside Guardar this throw becomes zelFalha with this message, because invalid_argument
        // is only caught by the std::exception handler.
        throw std::invalid_argument("Parâmetro de saída nulo.");
    }
}

// The null check comes before Guardar so that case reports zelPonteiroNulo. The output is then
// cleared, so a failed allocation leaves it null.
inline zelStatus EntregarTexto(std::string texto, IzelTexto** saida) noexcept {
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    *saida = nullptr;
    return Guardar([&] { *saida = new TzelTexto(std::move(texto)); });
}

// The object must not be null because it is dereferenced. The extra reference belongs to the
// caller, who must Release it, while the zelPtr keeps its own.
template <class I, class T> zelStatus EntregarObjeto(const zelPtr<T>& objeto, I** saida) noexcept {
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    DefinirUltimoErro({});
    objeto->AddRef();
    *saida = objeto.get();
    return zelOk;
}

template <class I, class T>
zelStatus EntregarItem(const std::vector<zelPtr<T>>& lista, std::int32_t indice,
                       I** saida) noexcept {
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    *saida = nullptr;
    // For example, with a list of 3 both index 3 and index -1 are rejected, and the message shows
    // the bad index.
    if (indice < 0 || static_cast<std::size_t>(indice) >= lista.size()) {
        DefinirUltimoErro(EzelIndiceInvalido(indice).what());
        return zelIndiceInvalido;
    }
    return EntregarObjeto(lista[static_cast<std::size_t>(indice)], saida);
}

inline zelStatus EntregarContagem(std::size_t n, std::int32_t* saida) noexcept {
    if (saida == nullptr) {
        DefinirUltimoErro("Parâmetro de saída nulo.");
        return zelPonteiroNulo;
    }
    DefinirUltimoErro({});
    *saida = static_cast<std::int32_t>(n);
    return zelOk;
}

// This does not go through Guardar, because that would clear the error before it could be read.
// Reading the error leaves it in place, so it can be read again.
template <class I> zelStatus TzelObjeto<I>::UltimoErro(IzelTexto** saida) noexcept {
    if (saida == nullptr) {
        return zelPonteiroNulo;
    }
    try {
        *saida = new TzelTexto(UltimoErroDaThread());
        return zelOk;
    } catch (...) {
        *saida = nullptr;
        return zelFalha;
    }
}

} // namespace zel
