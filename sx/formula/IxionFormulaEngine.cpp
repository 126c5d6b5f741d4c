/*
 * Keeps the tokens handed out for calculation results and answers the host's questions about them:
 * their text, their variant, their size and their elements. A token enters through adopt and stays
 * in m_tokens, keyed by its own address, until releaseToken erases it and so destroys it. The
 * array calls first look the token up in that map, while tokenToText and tokenToVariant cast what
 * they are given without a lookup. The calculation services exist while a workbook is set, and
 * workbook() and activeWorkbook() both take their answer from them.
 */
#include "IxionFormulaEngine.h"

#include "FormulaErrorCode.h"
#include "GeneralFormat.h"
#include "IxionCalculationServices.h"
#include "ResultToken.h"
#include "WorkbookModel.h"

namespace sx {

IxionFormulaEngine::IxionFormulaEngine() = default;

IxionFormulaEngine::~IxionFormulaEngine() = default;

void IxionFormulaEngine::setWorkbook(WorkbookModel* workbook)
{
    // Setting the same workbook again keeps the services that are there instead of building new
    // ones.
    if (workbook == this->workbook())
        return;
    // The new services are built before the assignment destroys the old ones. Tokens already
    // handed out stay in m_tokens.
    m_services = workbook ? std::make_unique<IxionCalculationServices>(*this, *workbook) : nullptr;
}

WorkbookModel* IxionFormulaEngine::workbook() const
{
    return m_services ? &m_services->workbook() : nullptr;
}

HostFormulaEngine::Token* IxionFormulaEngine::adopt(std::unique_ptr<ResultToken> token)
{
    // The address has to be taken before the move, which leaves token empty. The same address is
    // the key that releaseToken and liveArray look for.
    Token* handle = token.get();
    m_tokens.emplace(handle, std::move(token));
    return handle;
}

HostFormulaEngine::Application* IxionFormulaEngine::coreApplication()
{
    return this;
}

HostFormulaEngine::Workbook* IxionFormulaEngine::activeWorkbook()
{
    // The services object doubles as the host's workbook, so the answer is null until setWorkbook
    // gets one.
    return m_services.get();
}

HRESULT IxionFormulaEngine::releaseToken(Token* token)
{
    // Element tokens belong to their array and foreign pointers to no one: only tokens that
    // evaluate handed out are released, each once.
    return m_tokens.erase(token) == 1 ? S_OK : E_INVALIDARG;
}

bool IxionFormulaEngine::tokenToText(const Token& token, QString* text)
{
    if (!text)
        return false;
    // The cast has no check behind it: the caller must pass a token of this engine's type.
    const auto& value = static_cast<const ResultToken&>(token);
    switch (value.kind()) {
    case NumberKind:
        *text = GeneralFormat::number(value.numberValue());
        return true;
    case StringKind:
        *text = value.text();
        return true;
    case BooleanKind:
        *text = GeneralFormat::boolean(value.booleanValue());
        return true;
    case BlankKind:
        // A blank succeeds with an empty text, unlike an error code without a text, which fails
        // below.
        text->clear();
        return true;
    case ErrorKind:
        *text = FormulaErrorCode::text(value.errorCode());
        return !text->isEmpty();
    default:
        return false; // an array has no single text
    }
}

HRESULT IxionFormulaEngine::tokenToVariant(const Token* token, VARIANT* value)
{
    if (!token || !value)
        return E_POINTER;
    // Clearing frees what the variant held, so the caller must pass an initialised one. It also
    // leaves VT_EMPTY, which the blank case returns as its result.
    VariantClear(value);
    const auto& result = static_cast<const ResultToken&>(*token);
    switch (result.kind()) {
    case NumberKind:
        value->vt = VT_R8;
        value->dblVal = result.numberValue();
        return S_OK;
    case StringKind: {
        const QString& text = result.text();
        // The length is passed along, so a text with a null character inside is copied whole. The
        // caller frees the string by clearing the variant.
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
        // VARIANT_TRUE is -1, not 1, so the bool cannot be assigned directly.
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

QString IxionFormulaEngine::builtInFormat(int index)
{
    return index == 0 ? GeneralFormat::name() : QString();
}

HRESULT IxionFormulaEngine::formatValue(const VARIANT& value, const QString& format, QString* text)
{
    if (!text)
        return E_POINTER;
    if (format.compare(GeneralFormat::name(), Qt::CaseInsensitive) != 0)
        return E_INVALIDARG; // the general format is the only one this host formats
    return GeneralFormat::format(value, text) ? S_OK : DISP_E_TYPEMISMATCH;
}

ResultToken* IxionFormulaEngine::liveArray(const Token& token, std::uint32_t kind) const
{
    // The lookup compares addresses and does not read through the pointer, so a token that was
    // released or came from elsewhere just is not found.
    const auto found = m_tokens.find(&token);
    if (found == m_tokens.end() || found->second->kind() != kind)
        return nullptr;
    return found->second.get();
}

HRESULT IxionFormulaEngine::arrayBounds(const Token& token, std::uint32_t kind,
                                        std::int32_t* columns, std::int32_t* rows) const
{
    if (!columns || !rows)
        return E_POINTER;
    // On failure both outputs keep their old values.
    const ResultToken* array = liveArray(token, kind);
    if (!array)
        return E_INVALIDARG;
    *columns = array->columns();
    *rows = array->rows();
    return S_OK;
}

HRESULT IxionFormulaEngine::matrixBounds(const Token& matrix, std::int32_t* columns,
                                         std::int32_t* rows)
{
    return arrayBounds(matrix, MatrixKind, columns, rows);
}

const HostFormulaEngine::Token*
IxionFormulaEngine::matrixElement(const Token& matrix, std::int32_t column, std::int32_t row)
{
    ResultToken* array = liveArray(matrix, MatrixKind);
    return array ? array->element(column, row, true) : nullptr;
}

HRESULT IxionFormulaEngine::gridBounds(const Token& grid, std::int32_t* columns, std::int32_t* rows)
{
    return arrayBounds(grid, GridKind, columns, rows);
}

bool IxionFormulaEngine::gridKeepsEmpty(const Token& grid)
{
    return liveArray(grid, GridKind) != nullptr;
}

const HostFormulaEngine::Token*
IxionFormulaEngine::gridElement(const Token& grid, std::int32_t column, std::int32_t row)
{
    ResultToken* array = liveArray(grid, GridKind);
    // The last argument is the one difference from gridElementKeepingEmpty, which passes true.
    return array ? array->element(column, row, false) : nullptr;
}

const HostFormulaEngine::Token* IxionFormulaEngine::gridElementKeepingEmpty(const Token& grid,
                                                                            std::int32_t column,
                                                                            std::int32_t row)
{
    ResultToken* array = liveArray(grid, GridKind);
    return array ? array->element(column, row, true) : nullptr;
}

} // namespace sx
