// The SDK's extension base with a class of its own: properties, and callbacks that throw.

#include "FakeHost.h"

#include "host/js/HostJsExtensionBase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Stands for a handler that fails by exception, which invoke has to turn into a negative status.
int throwingCallback(HostJsExtensionObject*, HostJsCallContext*, HostJsArgList*, HostJsValue*,
                     void*)
{
    throw std::runtime_error("a handler failed");
}

// The 41 written here is handed on to the setter later, in the property test.
int readProperty(HostJsExtensionObject*, HostJsCallContext*, HostJsArgList*, HostJsValue* value,
                 void*)
{
    value->setInt(41);
    return HostJsCallHandled;
}

// Accepts only a 32-bit integer, so a handled answer also shows that the value arrived with its
// type intact.
int writeProperty(HostJsExtensionObject*, HostJsCallContext*, HostJsArgList*, HostJsValue* value,
                  void*)
{
    return value->type() == VT_I4 ? HostJsCallHandled : HostJsCallRefused;
}

// The class passes itself to the base as template argument, which lets the base reach the static
// registerFunctions. The private destructor rules out stack objects and a direct delete from the
// tests, so they end the object with Release.
class ProbeExtension final : public HostJsExtensionBase<ProbeExtension>
{
public:
    // The order matters, because the tests pick identifiers by position: 0 is the function, 1 the
    // getter and 2 the setter. The getter and setter share one name but are separate entries.
    static void registerFunctions(HostJsFunctionRegistrar& registrar, HostJsRegistrationList& list)
    {
        registrar.registerFunction(list, u"explode", 0, 0, HostJsResultNone, &throwingCallback, 0,
                                   nullptr);
        registrar.registerProperty(list, u"answer", HostJsPropertyGetKind, &readProperty);
        registrar.registerProperty(list, u"answer", HostJsPropertySetKind, &writeProperty);
    }

private:
    ~ProbeExtension() override = default;
};

struct Collect final : HostJsBindingTarget
{
    // Keeps the identifiers in the order in which define binds them.
    void bindFunction(const HostJsFunctionEntry& entry) override { ids.push_back(entry.id); }
    std::vector<std::int32_t> ids;
};

} // namespace

TEST(ExtensionBase, AThrowingCallbackAnswersAFailureInsteadOfUnwindingIntoTheCore)
{
    fakehost::FakeHost host;
    auto* object = new ProbeExtension;
    Collect target;
    // The identifiers that invoke needs are only known once define has bound the entries.
    ASSERT_EQ(object->define(nullptr, &target), S_OK);
    ASSERT_EQ(target.ids.size(), 3u);
    HostJsCallContext context{1, 1};
    HostJsArgList noArguments;
    HostJsValue result;
    // Zero is not negative, so the check below can pass only if invoke really returned a failure.
    std::int32_t status = 0;
    EXPECT_NO_THROW(
        status = object->invoke(&context, target.ids[0], &noArguments, &result, nullptr, nullptr));
    EXPECT_LT(status, 0);
    object->Release();
}

TEST(ExtensionBase, PropertiesDispatchByKind)
{
    fakehost::FakeHost host;
    auto* object = new ProbeExtension;
    Collect target;
    object->define(nullptr, &target);
    HostJsCallContext context{1, 1};
    // The counter is compared with its earlier state rather than with a fixed number, so calls
    // finished before do not matter.
    const int finishedBefore = host.jsCore().registrarImpl.finishCount;

    HostJsValue value;
    EXPECT_EQ(object->getProperty(&context, target.ids[1], nullptr, &value, nullptr),
              HostJsCallHandled);
    EXPECT_EQ(value.variant().lVal, 41);
    EXPECT_EQ(host.jsCore().registrarImpl.finishCount, finishedBefore + 1);

    // The value still holds the integer 41 from the read above, which is why the setter accepts
    // it.
    EXPECT_EQ(object->setProperty(&context, target.ids[2], &value, nullptr), HostJsCallHandled);
    EXPECT_EQ(host.jsCore().registrarImpl.finishCount, finishedBefore + 1)
        << "writes finish nothing";
    // An identifier of the other kind resolves to nothing.
    EXPECT_LT(object->setProperty(&context, target.ids[1], &value, nullptr), 0);
    EXPECT_LT(object->getProperty(&context, target.ids[2], nullptr, &value, nullptr), 0);
    object->Release();
}
