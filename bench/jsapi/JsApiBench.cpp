// The cost the bridge adds to a native call: one invoke through the extension object and the
// registrar beside a direct call of the same native callback, and a later factory-define-release
// cycle of an extension object.

#include "FakeHost.h"

#include "jsapi/ExtensionFactory.h"
#include "jsapi/KFinanceToolBoxJsApi.h"

#include <benchmark/benchmark.h>

using fakehost::FakeHost;

namespace {

struct Setup
{
    FakeHost host;
    fakehost::FakePage& page = host.page();
    std::int32_t testId = page.functionId(QStringLiteral("test"));
    const HostJsFunctionEntry* entry = host.jsCore().registrar()->lookup(
        tessel::KFinanceToolBoxJsApi::functionTable(), HostJsFunctionKind, testId);
};

void invokeThroughExtension(benchmark::State& state)
{
    Setup setup;
    HostJsExtensionObject* extension = setup.page.extension();
    HostJsCallContext context = setup.page.context();
    HostJsArgList noArguments;
    for (auto _ : state) {
        HostJsValue result;
        benchmark::DoNotOptimize(
            extension->invoke(&context, setup.testId, &noArguments, &result, nullptr, nullptr));
        benchmark::DoNotOptimize(result.variant().bstrVal);
    }
}
BENCHMARK(invokeThroughExtension);

void directNativeCallback(benchmark::State& state)
{
    Setup setup;
    HostJsExtensionObject* extension = setup.page.extension();
    HostJsCallContext context = setup.page.context();
    HostJsArgList noArguments;
    const HostJsNativeCallback callback = setup.entry->callback;
    for (auto _ : state) {
        HostJsValue result;
        benchmark::DoNotOptimize(callback(extension, &context, &noArguments, &result, nullptr));
        benchmark::DoNotOptimize(result.variant().bstrVal);
    }
}
BENCHMARK(directNativeCallback);

// After the first object has compiled the table, a new object costs its allocation and the
// binding of the compiled entries, no registration.
void factoryDefineRelease(benchmark::State& state)
{
    Setup setup;
    struct Discard final : HostJsBindingTarget
    {
        void bindFunction(const HostJsFunctionEntry& entry) override { benchmark::DoNotOptimize(&entry); }
    } target;
    for (auto _ : state) {
        HostJsExtensionObject* object = nullptr;
        tessel::extensionFactory(&object, nullptr);
        object->define(nullptr, &target);
        object->Release();
    }
}
BENCHMARK(factoryDefineRelease);

// What the first define pays once per process and later ones skip: registering the rows and
// compiling them into a table.
void registerAndCompileTable(benchmark::State& state)
{
    Setup setup;
    HostJsFunctionRegistrar& registrar = *setup.host.jsCore().registrar();
    for (auto _ : state) {
        HostJsRegistrationList list;
        tessel::KFinanceToolBoxJsApi::registerFunctions(registrar, list);
        HostJsFunctionTable table;
        registrar.compile(list, table);
        benchmark::DoNotOptimize(table.size());
    }
}
BENCHMARK(registerAndCompileTable);

} // namespace

BENCHMARK_MAIN();
