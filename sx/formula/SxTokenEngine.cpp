/*
 * Owns the result tokens handed to the host and converts them to text, variants and formatted
 * values. adopt stores a token in m_tokens under its own address and gives out the bare pointer,
 * which stays valid until releaseToken erases the entry or the engine is destroyed. Bounds and
 * element calls go through liveArray, which finds the token in that map before reading it. The
 * text and variant conversions skip the map and cast what they are given, so they also work on
 * array elements.
 */
#include "SxTokenEngine.h"

#include "SxFormulaErrorCode.h"
#include "SxGeneralFormat.h"
#include "SxResultToken.h"

SxTokenEngine::SxTokenEngine() = default;

// Defined here because destroying m_tokens needs the complete SxResultToken, which the header only
// declares. Tokens still in the map are freed with the engine.
SxTokenEngine::~SxTokenEngine() = default;

HRESULT SxTokenEngine::beginEvaluation(const EvaluationContext& context, Token** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // The result is already null by now, so a refused mode never leaves an old pointer in it.
    if (context.mode != EvaluateInUsedCell && context.mode != EvaluateInBlankCell)
        return E_INVALIDARG;
    return S_OK;
}

HostFormulaEngine::Token* SxTokenEngine::adopt(std::unique_ptr<SxResultToken> token)
{
    // The address must be taken before the move, which leaves `token` empty.
    Token* handle = token.get();
    m_tokens.emplace(handle, std::move(token));
    return handle;
}

HRESULT SxTokenEngine::releaseToken(Token* token)
{
    // Element tokens belong to their array and foreign pointers to no one: only tokens that
    // evaluate handed out are released, each once.
    return m_tokens.erase(token) == 1 ? S_OK : E_INVALIDARG;
}

bool SxTokenEngine::tokenToText(const Token& token, QString* text)
{
    if (!text)
        return false;
    // The cast is unchecked: the caller must pass a token made by this host.
    const auto& value = static_cast<const SxResultToken&>(token);
    switch (value.kind()) {
    case NumberKind:
        *text = SxGeneralFormat::number(value.numberValue());
        return true;
    case StringKind:
        *text = value.text();
        return true;
    case BooleanKind:
        *text = SxGeneralFormat::boolean(value.booleanValue());
        return true;
    case BlankKind:
        text->clear();
        return true;
    case ErrorKind:
        *text = SxFormulaErrorCode::text(value.errorCode());
        // An error code without a text counts as a failure, whereas the empty text of a blank or
        // of an empty string is a valid answer.
        return !text->isEmpty();
    default:
        return false; // an array has no single text
    }
}

HRESULT SxTokenEngine::tokenToVariant(const Token* token, VARIANT* value)
{
    if (!token || !value)
        return E_POINTER;
    // Frees what the variant held, so the caller must pass an initialized one. It is VT_EMPTY
    // afterwards, which is the whole answer for a blank and also what the failing paths below
    // leave behind.
    VariantClear(value);
    const auto& result = static_cast<const SxResultToken&>(*token);
    switch (result.kind()) {
    case NumberKind:
        value->vt = VT_R8;
        value->dblVal = result.numberValue();
        return S_OK;
    case StringKind: {
        const QString& text = result.text();
        // The length is passed explicitly, so the copy does not stop at a null character inside
        // the text. The new BSTR belongs to the caller's variant.
        BSTR string = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                                        static_cast<UINT>(text.size()));
        if (!string)
            return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        value->bstrVal = string;
        return S_OK;
    }
    case BooleanKind:
        value->vt = VT_BOOL;
        // VARIANT_TRUE is -1, so a C++ true, which converts to 1, cannot simply be assigned.
        value->boolVal = result.booleanValue() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case ErrorKind:
        value->vt = VT_ERROR;
        value->scode = static_cast<SCODE>(result.errorCode());
        return S_OK;
    case BlankKind:
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

QString SxTokenEngine::builtInFormat(int index)
{
    return index == 0 ? SxGeneralFormat::name() : QString();
}

HRESULT SxTokenEngine::formatValue(const VARIANT& value, const QString& format, QString* text)
{
    if (!text)
        return E_POINTER;
    if (format.compare(SxGeneralFormat::name(), Qt::CaseInsensitive) != 0)
        return E_INVALIDARG; // the general format is the only one this host formats
    return SxGeneralFormat::format(value, text) ? S_OK : DISP_E_TYPEMISMATCH;
}

SxResultToken* SxTokenEngine::liveArray(const Token& token, std::uint32_t kind) const
{
    // The lookup compares addresses only and does not read `token`; the kind comes from the stored
    // token. An element of an array is not in the map and so gives null.
    const auto found = m_tokens.find(&token);
    if (found == m_tokens.end() || found->second->kind() != kind)
        return nullptr;
    return found->second.get();
}

HRESULT SxTokenEngine::arrayBounds(const Token& token, std::uint32_t kind, std::int32_t* columns,
                                   std::int32_t* rows) const
{
    if (!columns || !rows)
        return E_POINTER;
    const SxResultToken* array = liveArray(token, kind);
    if (!array)
        return E_INVALIDARG;
    *columns = array->columns();
    *rows = array->rows();
    return S_OK;
}

HRESULT SxTokenEngine::matrixBounds(const Token& matrix, std::int32_t* columns, std::int32_t* rows)
{
    return arrayBounds(matrix, MatrixKind, columns, rows);
}

const HostFormulaEngine::Token* SxTokenEngine::matrixElement(const Token& matrix,
                                                             std::int32_t column, std::int32_t row)
{
    SxResultToken* array = liveArray(matrix, MatrixKind);
    // Passing true keeps an empty element blank instead of turning it into 0.
    return array ? array->element(column, row, true) : nullptr;
}

HRESULT SxTokenEngine::gridBounds(const Token& grid, std::int32_t* columns, std::int32_t* rows)
{
    return arrayBounds(grid, GridKind, columns, rows);
}

bool SxTokenEngine::gridKeepsEmpty(const Token& grid)
{
    // True for any live grid; a matrix, a scalar or a released token gives false.
    return liveArray(grid, GridKind) != nullptr;
}

const HostFormulaEngine::Token* SxTokenEngine::gridElement(const Token& grid, std::int32_t column,
                                                           std::int32_t row)
{
    SxResultToken* array = liveArray(grid, GridKind);
    // Here an empty cell reads as the number 0; gridElementKeepingEmpty differs only in passing
    // true.
    return array ? array->element(column, row, false) : nullptr;
}

const HostFormulaEngine::Token*
SxTokenEngine::gridElementKeepingEmpty(const Token& grid, std::int32_t column, std::int32_t row)
{
    SxResultToken* array = liveArray(grid, GridKind);
    return array ? array->element(column, row, true) : nullptr;
}
