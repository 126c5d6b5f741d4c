// What the add-in and the SDK add to the engine for a small formula, and what converting an
// array result costs for a small and a large array (tokens prepared beforehand, so the
// engine's evaluation is not measured there).

#include "FakeHost.h"

#include "SxIxionFormulaEngine.h"
#include "SxResultToken.h"
#include "SxWorkbookModel.h"
#ifdef SX_HAVE_CALC_ENGINE
#include "SxCalcFormulaEngine.h"
#endif

#include "functions/FormulaFunctions.h"
#include "host/base/HostServiceScope.h"
#include "host/js/HostJsonConvert.h"

#include <ixion/cell.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/matrix.hpp>
#include <ixion/model_context.hpp>

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kOnePlusOne = QStringLiteral("=1+1");
const QString kExpectedJson = QStringLiteral(R"({"calculateResult":true,"calculateValue":"2"})");

struct EngineSetup
{
    EngineSetup()
    {
        workbook.addSheet(QStringLiteral("Sheet1"));
        workbook.setCurrentCell(10, 10);
        engine.setWorkbook(&workbook);
    }

    SxWorkbookModel workbook;
    SxIxionFormulaEngine engine;
    HostServiceScope<HostFormulaEngine> engineScope{&engine};
};

// The engine's own cost: parse and interpret =1+1 in ixion, read the number.
void ixionDirect(benchmark::State& state)
{
    EngineSetup setup;
    ixion::model_context& model = setup.workbook.model();
    const auto resolver =
        ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1, &model);
    const ixion::abs_address_t position(0, 10, 10);
    for (auto _ : state) {
        const ixion::formula_tokens_store_ptr_t tokens = ixion::formula_tokens_store::create();
        tokens->get() = ixion::parse_formula_string(model, position, *resolver, "1+1");
        ixion::formula_cell cell(tokens);
        cell.interpret(model, position);
        benchmark::DoNotOptimize(
            cell.get_raw_result_cache(ixion::formula_result_wait_policy_t::throw_exception)
                .get_value());
    }
}
BENCHMARK(ixionDirect);

// The host engine through the SDK alone: chain, compile (with the compiler's checks),
// evaluate, general format, release.
void hostEngineThroughSdk(benchmark::State& state)
{
    EngineSetup setup;
    HostFormulaEngine& engine = setup.engine;
    HostFormulaEngine::CalculationServices* services =
        engine.coreApplication()->activeWorkbook()->calculationServices();
    const HostFormulaEngine::CompileContext context{
        static_cast<std::int32_t>(HostFormulaEngine::CompileFlags), 0, 0, 0, 10, 10, 0};
    const std::u16string text = kOnePlusOne.toStdU16String();
    for (auto _ : state) {
        std::unique_ptr<HostFormulaEngine::CompiledFormula> formula;
        std::int32_t status = 0;
        services->compile(text.data(), static_cast<std::int32_t>(text.size()), context, &formula,
                          &status);
        HostFormulaEngine::Token* token = nullptr;
        formula->evaluate({HostFormulaEngine::EvaluateInBlankCell, 0, 10, 10}, &token);
        VARIANT value;
        VariantInit(&value);
        engine.tokenToVariant(token, &value);
        QString result;
        engine.formatValue(value, engine.builtInFormat(0), &result);
        VariantClear(&value);
        engine.releaseToken(token);
        benchmark::DoNotOptimize(result.size());
    }
}
BENCHMARK(hostEngineThroughSdk);

// The add-in routine: everything above plus the add-in's steps and the JSON result.
void calculateFormulaRoutine(benchmark::State& state)
{
    EngineSetup setup;
    if (tessel::calculateFormula(kOnePlusOne) != kExpectedJson) {
        state.SkipWithError("unexpected result");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tessel::calculateFormula(kOnePlusOne).size());
}
BENCHMARK(calculateFormulaRoutine);

// The add-in's steps without the JSON result.
void evaluateFormulaRoutine(benchmark::State& state)
{
    EngineSetup setup;
    for (auto _ : state) {
        QString text = QStringLiteral("#VALUE");
        benchmark::DoNotOptimize(tessel::evaluateFormula(kOnePlusOne, text));
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(evaluateFormulaRoutine);

// The JSON result alone, serialised by the host's converter.
void jsonResult(benchmark::State& state)
{
    for (auto _ : state) {
        QVariantMap result;
        result.insert(QStringLiteral("calculateResult"), true);
        result.insert(QStringLiteral("calculateValue"), QStringLiteral("2"));
        benchmark::DoNotOptimize(HostJsonConvert::toJsonText(result).size());
    }
}
BENCHMARK(jsonResult);

// A page's call: the extension object, the function table's argument check and the string
// result on top of the routine.
void calculateFormulaThroughExtension(benchmark::State& state)
{
    EngineSetup setup;
    fakehost::FakeHost host;
    fakehost::FakePage& page = host.page();
    const std::int32_t id = page.functionId(QStringLiteral("calculateFormula"));
    HostJsValue argument = fakehost::FakeHost::str(kOnePlusOne);
    HostJsArgList arguments;
    arguments.count = 1;
    arguments.items = &argument;
    HostJsCallContext context = page.context();
    {
        HostJsValue result;
        page.extension()->invoke(&context, id, &arguments, &result, nullptr, nullptr);
        if (result.text() != kExpectedJson) {
            state.SkipWithError("calculateFormula is not bound to the add-in routine");
            return;
        }
    }
    for (auto _ : state) {
        HostJsValue result;
        benchmark::DoNotOptimize(
            page.extension()->invoke(&context, id, &arguments, &result, nullptr, nullptr));
        benchmark::DoNotOptimize(result.variant().bstrVal);
    }
}
BENCHMARK(calculateFormulaThroughExtension);

ixion::matrix numbers(std::size_t size)
{
    ixion::matrix values(size, size);
    for (std::size_t row = 0; row < size; ++row)
        for (std::size_t column = 0; column < size; ++column)
            values.set(row, column, static_cast<double>(row * size + column) + 0.5);
    return values;
}

void arrayToTextMatrix(benchmark::State& state)
{
    SxIxionFormulaEngine engine;
    HostFormulaEngine::Token* token =
        engine.adopt(SxResultToken::matrix(numbers(static_cast<std::size_t>(state.range(0)))));
    for (auto _ : state) {
        QString text;
        tessel::arrayToText(engine, *token, text);
        benchmark::DoNotOptimize(text.size());
    }
    engine.releaseToken(token);
}
BENCHMARK(arrayToTextMatrix)->Arg(10)->Arg(1000);

void arrayToTextGrid(benchmark::State& state)
{
    const auto size = static_cast<std::int32_t>(state.range(0));
    SxWorkbookModel workbook;
    workbook.addSheet(QStringLiteral("Sheet1"));
    // Straight into the model: the workbook's per-cell recalculation is not what is measured.
    for (std::int32_t row = 0; row < size; ++row)
        for (std::int32_t column = 0; column < size; ++column)
            workbook.model().set_numeric_cell(ixion::abs_address_t(0, row, column),
                                              row * size + column + 0.5);
    SxIxionFormulaEngine engine;
    HostFormulaEngine::Token* token = engine.adopt(
        SxResultToken::grid(workbook.model(), ixion::abs_range_t(0, 0, 0, size, size)));
    for (auto _ : state) {
        QString text;
        tessel::arrayToText(engine, *token, text);
        benchmark::DoNotOptimize(text.size());
    }
    engine.releaseToken(token);
}
BENCHMARK(arrayToTextGrid)->Arg(10)->Arg(1000);

// Loading a CSV: every cell entered in one batch, then one calculation. `last` closes the
// chain A1 = A2+1, A2 = A3+1, ...: a number, or a reference back to A1 for a cycle.
void loadChain(benchmark::State& state, const QString& last)
{
    const auto length = static_cast<int>(state.range(0));
    QStringList formulas;
    for (int row = 1; row < length; ++row)
        formulas << QStringLiteral("=A%1+1").arg(row + 1);
    formulas << last;
    std::unique_ptr<SxWorkbookModel> workbook;
    for (auto _ : state) {
        state.PauseTiming(); // making and destroying workbooks is not loading
        workbook = std::make_unique<SxWorkbookModel>();
        workbook->addSheet(QStringLiteral("Sheet1"));
        state.ResumeTiming();
        SxWorkbookModel::Batch batch(*workbook);
        for (int row = 0; row < length; ++row)
            workbook->setFormula(0, row, 0, formulas[row]);
    }
    state.counters["interpretations"] =
        workbook ? static_cast<double>(workbook->interpretationCount()) : 0.0;
}

void loadTopDownChain(benchmark::State& state)
{
    loadChain(state, QStringLiteral("=1"));
}
BENCHMARK(loadTopDownChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void loadCycle(benchmark::State& state)
{
    loadChain(state, QStringLiteral("=A1+1"));
}
BENCHMARK(loadCycle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The costliest formula the cell budget lets through for a single range: a whole column.
void wholeColumnSum(benchmark::State& state)
{
    EngineSetup setup;
    for (auto _ : state)
        benchmark::DoNotOptimize(tessel::calculateFormula(QStringLiteral("=SUM(A:A)")).size());
}
BENCHMARK(wholeColumnSum)->Unit(benchmark::kMillisecond);

// Over the budget: refused before ixion builds its matrix of 17 billion cells.
void wholeSheetSum(benchmark::State& state)
{
    EngineSetup setup;
    for (auto _ : state)
        benchmark::DoNotOptimize(tessel::calculateFormula(QStringLiteral("=SUM(A:XFD)")).size());
}
BENCHMARK(wholeSheetSum);

// Both engines side by side: calculateFormula over A1:B2 = 1 2 / 3 4 for a number, a matrix
// and a range. Cases are named engine/formula.
const char* const kSideBySide[] = {"=1+1", "=SUM(A1:B2)", "=MMULT(A1:B2,A1:B2)", "=A1:B2"};

template <typename Engine>
struct SheetSetup
{
    explicit SheetSetup(Engine& e)
        : engine(e)
    {
        workbook.addSheet(QStringLiteral("Sheet1"));
        workbook.setNumber(0, 0, 0, 1);
        workbook.setNumber(0, 0, 1, 2);
        workbook.setNumber(0, 1, 0, 3);
        workbook.setNumber(0, 1, 1, 4);
        workbook.setCurrentCell(10, 10);
        engine.setWorkbook(&workbook);
    }
    ~SheetSetup() { engine.setWorkbook(nullptr); }

    SxWorkbookModel workbook;
    Engine& engine;
    HostServiceScope<HostFormulaEngine> engineScope{&engine};
};

void ixionSideBySide(benchmark::State& state)
{
    SxIxionFormulaEngine engine;
    SheetSetup<SxIxionFormulaEngine> setup(engine);
    const QString formula = QString::fromLatin1(kSideBySide[state.range(0)]);
    state.SetLabel(kSideBySide[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(tessel::calculateFormula(formula).size());
}
BENCHMARK(ixionSideBySide)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

#ifdef SX_HAVE_CALC_ENGINE
// One office for every office benchmark, ended before main returns: its worker must not outlive
// the UNO runtime's statics. Its start is measured on its own.
std::unique_ptr<SxCalcFormulaEngine> sharedOffice;

SxCalcFormulaEngine& officeEngine()
{
    if (!sharedOffice) {
        sharedOffice = std::make_unique<SxCalcFormulaEngine>();
        sharedOffice->office().waitUntilReady(std::chrono::minutes(1));
    }
    return *sharedOffice;
}

void calcSideBySide(benchmark::State& state)
{
    SxCalcFormulaEngine& engine = officeEngine();
    SheetSetup<SxCalcFormulaEngine> setup(engine);
    const QString formula = QString::fromLatin1(kSideBySide[state.range(0)]);
    state.SetLabel(kSideBySide[state.range(0)]);
    if (!QJsonDocument::fromJson(tessel::calculateFormula(formula).toUtf8())
             .object()
             .value(QStringLiteral("calculateResult"))
             .toBool()) {
        state.SkipWithError("the office engine did not answer");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tessel::calculateFormula(formula).size());
    state.counters["remoteCalls"] = engine.lastRemoteCalls();
}
BENCHMARK(calcSideBySide)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A workbook of N rows of ten cells (numbers and texts, one formula a row) handed to the office:
// from setWorkbook to the answer of the first evaluation, which waits for the copy.
void calcCopyWorkbook(benchmark::State& state)
{
    SxCalcFormulaEngine& engine = officeEngine();
    HostServiceScope<HostFormulaEngine> engineScope{&engine};
    SxWorkbookModel workbook;
    workbook.addSheet(QStringLiteral("Sheet1"));
    const auto rows = static_cast<int>(state.range(0));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 9; ++column) {
            if (column % 3 == 2)
                workbook.setString(0, row, column, QStringLiteral("text %1").arg(row));
            else
                workbook.setNumber(0, row, column, row * 10 + column);
        }
        workbook.setFormula(0, row, 9, QStringLiteral("A%1+B%1").arg(row + 1));
    }
    workbook.setCurrentCell(0, 12);
    const QString formula = QStringLiteral("=SUM(A1:B%1)").arg(rows);
    for (auto _ : state) {
        engine.setWorkbook(&workbook);
        if (!QJsonDocument::fromJson(tessel::calculateFormula(formula).toUtf8())
                 .object()
                 .value(QStringLiteral("calculateResult"))
                 .toBool())
            state.SkipWithError("the office engine did not answer");
        state.PauseTiming();
        engine.setWorkbook(nullptr);
        state.ResumeTiming();
    }
    state.counters["cells"] = rows * 10;
}
BENCHMARK(calcCopyWorkbook)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// From making the engine to an office that answers.
void calcOfficeStart(benchmark::State& state)
{
    for (auto _ : state) {
        auto engine = std::make_unique<SxCalcFormulaEngine>();
        if (!engine->office().waitUntilReady(std::chrono::minutes(1)))
            state.SkipWithError("no office");
        state.PauseTiming(); // ending it is not starting it
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(calcOfficeStart)->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef SX_HAVE_CALC_ENGINE
    sharedOffice.reset();
#endif
    return 0;
}
