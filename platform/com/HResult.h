// Result codes of the chart engine layer, with the values of the COM result codes they stand for, so
// that callers and tests compare the same numbers the views expect.
//
// Thread safety: constants only.
//
// Example:
//   orveld::com::HRESULT hr = db.Open("World");
//   if (orveld::com::failed(hr)) { ... }
#pragma once

#include <cstdint>
#include <exception>

namespace orveld::com {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT OLE_E_BLANK = static_cast<HRESULT>(0x80040007u);
// HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED) (1247).
inline constexpr HRESULT E_ALREADY_INITIALIZED = static_cast<HRESULT>(0x800704DFu);
// HRESULT_FROM_WIN32(ERROR_CANCELLED) (1223): the user cancelled the operation.
inline constexpr HRESULT E_CANCELLED = static_cast<HRESULT>(0x800704C7u);
// HRESULT_FROM_WIN32(ERROR_CANTREAD) (1012): a configuration registry key could not be read.
inline constexpr HRESULT E_REGISTRY_CANTREAD = static_cast<HRESULT>(0x800703F4u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
// The answer of an edit on a read-only display category (a plain positive code, not a failure).
inline constexpr HRESULT kReadOnlyCategory = 6009;

[[nodiscard]] constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
[[nodiscard]] constexpr bool failed(HRESULT hr) { return hr < 0; }

// A result code thrown as an exception, as the engine's byte-array readers report a refused record; the
// entry points that call them catch it and answer its code.
class HResultError : public std::exception {
public:
    explicit HResultError(HRESULT code) : m_code(code) {}
    [[nodiscard]] HRESULT code() const { return m_code; }
    [[nodiscard]] const char* what() const noexcept override { return "engine result code"; }

private:
    HRESULT m_code;
};

}  // namespace orveld::com
