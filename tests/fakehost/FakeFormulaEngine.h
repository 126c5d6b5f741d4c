#pragma once

// A scripted formula engine: hand-made tokens of every kind, a chain whose links a test can
// remove, and a record of what the add-in asked for. The engine is installed while it lives.

#include "host/base/HostFormulaEngine.h"
#include "host/base/HostServiceScope.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace formulatest {

// A token whose header a test chooses. Single values carry the text the fake's conversions
// produce; hasText = false makes every conversion of the token fail.
struct FakeToken : HostFormulaEngine::Token
{
    explicit FakeToken(std::uint32_t headerWord = 0, const QString& valueText = QString(),
                       bool produces = true);

    QString text;
    bool hasText = true;

    // Arrays: bounds, what the bounds query answers, and the element accesses.
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    HRESULT boundsResult = S_OK;
    bool keepsEmpty = true;
    std::function<const FakeToken*(std::int32_t column, std::int32_t row)> element;
    std::function<const FakeToken*(std::int32_t column, std::int32_t row)> plainElement;
};

FakeToken number(const QString& text);
FakeToken string(const QString& text);
// An array of single values, row by row.
FakeToken array(std::uint32_t kind, std::int32_t columns, std::int32_t rows,
                std::vector<FakeToken> elements);

class FakeFormulaEngine;

class FakeCompiledFormula final : public HostFormulaEngine::CompiledFormula
{
public:
    explicit FakeCompiledFormula(FakeFormulaEngine& engine);
    void setTargetBlank(int blank) override;
    HRESULT evaluate(const HostFormulaEngine::EvaluationContext& context,
                     HostFormulaEngine::Token** result) override;

private:
    FakeFormulaEngine& m_engine;
};

class FakeServices final : public HostFormulaEngine::CalculationServices
{
public:
    explicit FakeServices(FakeFormulaEngine& engine);
    HRESULT cellPosition(std::int32_t* position1, std::int32_t* position2) override;
    HRESULT sheetIndex(std::int32_t* sheet) override;
    HRESULT compile(const char16_t* text, std::int32_t length,
                    const HostFormulaEngine::CompileContext& context,
                    std::unique_ptr<HostFormulaEngine::CompiledFormula>* formula,
                    std::int32_t* status) override;
    std::int32_t queryCell(std::int32_t sheet, std::int32_t position1, std::int32_t position2,
                           std::int32_t option1, std::int32_t option2,
                           std::int32_t option3) override;
    std::int32_t finishCalculation(std::int32_t flags, std::int32_t refresh, std::int32_t firstRow,
                                   std::int32_t firstColumn, std::int32_t lastRow,
                                   std::int32_t lastColumn) override;

private:
    FakeFormulaEngine& m_engine;
};

class FakeWorkbook final : public HostFormulaEngine::Workbook
{
public:
    explicit FakeWorkbook(FakeFormulaEngine& engine);
    HostFormulaEngine::CalculationServices* calculationServices() override;

private:
    FakeFormulaEngine& m_engine;
};

class FakeCoreApplication final : public HostFormulaEngine::Application
{
public:
    explicit FakeCoreApplication(FakeFormulaEngine& engine);
    HostFormulaEngine::Workbook* activeWorkbook() override;

private:
    FakeFormulaEngine& m_engine;
};

class FakeFormulaEngine final : public HostFormulaEngine
{
public:
    FakeFormulaEngine();

    // The chain; a link set to false answers null.
    bool hasApplication = true;
    bool hasWorkbook = true;
    bool hasServices = true;

    // What the services answer.
    std::int32_t position1 = 4;
    std::int32_t position2 = 7;
    std::int32_t sheet = 2;
    HRESULT positionResult = S_OK;
    HRESULT sheetResult = S_OK;
    HRESULT compileResult = S_OK;
    std::int32_t compileStatus = 0;
    std::int32_t cellAnswer = 1;
    HRESULT evaluateResult = S_OK;
    // What evaluate hands out (null: no token).
    FakeToken* result = nullptr;
    HRESULT releaseResult = S_OK;

    // What the add-in asked for, in order ("compile", "query", "tell", "evaluate", "finish",
    // "release").
    QStringList calls;
    std::u16string compiledText;
    HostFormulaEngine::CompileContext compileContext{};
    std::vector<std::int32_t> queryArguments;
    int toldBlank = -1;
    HostFormulaEngine::EvaluationContext evaluationContext{};
    std::vector<std::int32_t> finishArguments;
    std::vector<const Token*> released;
    int hostTextCalls = 0;
    int variantCalls = 0;
    int keepingEmptyAccesses = 0;
    int plainAccesses = 0;
    int matrixAccesses = 0;
    int gridQueries = 0;

    HostFormulaEngine::Application* coreApplication() override;
    HRESULT releaseToken(Token* token) override;
    bool tokenToText(const Token& token, QString* text) override;
    HRESULT tokenToVariant(const Token* token, VARIANT* value) override;
    QString builtInFormat(int index) override;
    HRESULT formatValue(const VARIANT& value, const QString& format, QString* text) override;
    HRESULT matrixBounds(const Token& matrix, std::int32_t* columns, std::int32_t* rows) override;
    const Token* matrixElement(const Token& matrix, std::int32_t column, std::int32_t row) override;
    HRESULT gridBounds(const Token& grid, std::int32_t* columns, std::int32_t* rows) override;
    bool gridKeepsEmpty(const Token& grid) override;
    const Token* gridElement(const Token& grid, std::int32_t column, std::int32_t row) override;
    const Token* gridElementKeepingEmpty(const Token& grid, std::int32_t column,
                                         std::int32_t row) override;

    // The format string the fake's built-in format 0 answers; formatValue refuses others.
    static QString generalFormat() { return QStringLiteral("fake-general"); }

    FakeCoreApplication application{*this};
    FakeWorkbook workbook{*this};
    FakeServices services{*this};

    // The add-in finds no engine from now on.
    void uninstall() { m_scope.reset(); }

private:
    std::optional<HostServiceScope<HostFormulaEngine>> m_scope{std::in_place, this};
};

} // namespace formulatest
