// Loads the real module, starts an app through the module's runAppByCallChain the way a page
// does, unloads it, and reports whether the module is gone and Qt still knows and converts the
// app context's shared pointer, one "key=value" line each. Types are looked up by name so the
// probe registers none of its own.
//
// core_app_context_probe MODULE_PATH

#include "host/base/HostAppCenterDelegate.h"
#include "host/base/HostAppContext.h"
#include "host/base/HostApplication.h"
#include "host/base/HostServiceScope.h"
#include "host/js/HostExtensionApiMgr.h"
#include "host/js/HostJsCallbackInvoker.h"
#include "host/js/HostJsClassIds.h"
#include "host/js/HostJsCore.h"
#include "host/js/HostJsExtensionObject.h"
#include "host/js/HostJsFunctionRegistrar.h"
#include "host/js/HostJsValue.h"

#include <QCoreApplication>
#include <QMetaType>

#include <cstdio>
#include <dlfcn.h>
#include <map>

namespace {

void say(const char* key, const QString& value)
{
    // The text from qPrintable lives in a temporary until the call ends, which is long enough for
    // printf. Flushing after each line lets the lines already written reach a parent's pipe even
    // if a later step, such as the unload, crashes the process.
    std::printf("%s=%s\n", key, qPrintable(value));
    std::fflush(stdout);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Looks the name up in Qt's registry without declaring the type here, so an unregistered name
// yields UnknownType in both Qt versions. Using qMetaTypeId instead would register the type from
// the probe and make the answer meaningless.
int typeNamed(const char* name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(name).id();
#else
    return QMetaType::type(name);
#endif
}

// Asks the registry whether a converter exists for this exact pair of types. No value is
// converted, so the answer does not tell whether the converter's code can still run.
bool convertsToObject(int type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::hasRegisteredConverterFunction(QMetaType(type),
                                                     QMetaType(QMetaType::QObjectStar));
#else
    return QMetaType::hasRegisteredConverterFunction(type, QMetaType::QObjectStar);
#endif
}

// Whether a variant of the SDK's converts to the very object it holds.
bool convertsAnSdkVariant()
{
    // The pointer is made afresh here, so the check does not depend on anything the module
    // created. A failed conversion gives a null QObject pointer, which differs from the held
    // object and returns false.
    const QSharedPointer<HostAppContext> context(new HostAppContext);
    return HostAppContext::toVariant(context).value<QObject*>() == context.data();
}

class Registrar final : public HostJsFunctionRegistrar
{
public:
    // Treats the first argument as the address of an extension pointer and stores the object
    // there, without adding a reference. The other arguments are ignored.
    HRESULT adopt(HostJsExtensionObject* object, void* a, void*, int) override
    {
        *static_cast<HostJsExtensionObject**>(a) = object;
        return S_OK;
    }
    void finish(HostJsCallContext*, HostJsValue*, void*) override {}
};

class ClassIds final : public HostJsClassIds
{
public:
    int allocateClassId(int) override { return 1; }
};

class Core final : public HostJsCore
{
public:
    HostJsFunctionRegistrar* registrar() override { return &registrarImpl; }
    HostJsClassIds* classIds() override { return &classIdsImpl; }
    HostJsFunctionFilter* functionFilter() override { return nullptr; }
    HostJsCallbackInvoker* callbackInvoker() override { return nullptr; }
    Registrar registrarImpl;
    ClassIds classIdsImpl;
};

class Delegate final : public HostAppCenterDelegate
{
public:
    // Keeps a copy of the "context" parameter, which outlasts the call. The caller gets an invalid
    // variant back.
    QVariant call(const QString&, const QVariantMap& parameters) override
    {
        context = parameters.value(QStringLiteral("context"));
        return QVariant();
    }
    // While set, this can keep the app context alive, so main empties it before the module goes.
    QVariant context;
};

class Application final : public HostApplication
{
public:
    HostAppCenterDelegate* appCenterDelegate() override { return &delegate; }
    Delegate delegate;
};

class Binding final : public HostJsBindingTarget
{
public:
    void bindFunction(const HostJsFunctionEntry& entry) override { ids[entry.name] = entry.id; }
    std::map<std::u16string, std::int32_t> ids;
};

} // namespace

// Exit codes tell setup failures apart: 2 for a wrong argument count, 3 when the module does not
// load, 4 when it gives no extension object. Once the checks have run the code is 0 whatever they
// found, so the reader must look at the lines.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    QCoreApplication application(argc, argv);
    Core core;
    Application host;
    // The services are declared before their scopes, so at exit the scopes end first and no scope
    // refers to a destroyed object.
    const HostServiceScope<HostJsCore> coreScope{&core};
    const HostServiceScope<HostApplication> applicationScope{&host};

    // RTLD_NOW resolves the function symbols at once, so a missing one fails here with a message
    // and not in the middle of a call. RTLD_LOCAL keeps the module's symbols out of later global
    // lookups.
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        say("error", QString::fromLocal8Bit(dlerror()));
        return 3;
    }
    using FactoryAccess = std::int64_t (*)();
    auto access = reinterpret_cast<FactoryAccess>(dlsym(module, "GetExtensionJsApiObj"));
    // A missing export leaves access null, which turns into a null factory and ends in exit code
    // 4.
    auto factory = reinterpret_cast<HostExtensionFactory>(access ? access() : 0);
    HostJsExtensionObject* extension = nullptr;
    if (!factory || factory(&extension, nullptr) != S_OK || !extension)
        return 4;
    Binding binding;
    // Fills binding.ids through bindFunction, so it has to come before the lookup by name in the
    // invoke call.
    extension->define(nullptr, &binding);

    HostJsValue appId = HostJsValue::fromString(QStringLiteral("app"));
    HostJsArgList arguments{1, &appId};
    HostJsValue result;
    HostJsCallContext context{1, 1};
    extension->invoke(&context, binding.ids[u"runAppByCallChain"], &arguments, &result, nullptr,
                      nullptr);
    say("answer", result.text());
    const char* typeName = "QSharedPointer<HostAppContext>";
    const int type = typeNamed(typeName);
    say("type", yesNo(type != QMetaType::UnknownType));
    say("loaded.converter", yesNo(convertsToObject(type)));
    // Drops the stored context while the module is still mapped, since destroying the shared
    // pointer may run a deleter that lives in the module. The same holds for the extension's
    // Release, so both precede dlclose.
    host.delegate.context = QVariant();
    extension->Release();

    dlclose(module);
    // RTLD_NOLOAD loads nothing and returns a handle just when the library is still resident, so
    // null means it has gone.
    say("unloaded", yesNo(!dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD)));
    // Two unknown lookups would also compare equal, so this line has to be read together with
    // type=yes.
    say("unloaded.type", yesNo(typeNamed(typeName) == type));
    say("unloaded.converter", yesNo(convertsToObject(type)));
    // Runs the converter after the unload. Being registered is not enough here, because a
    // converter whose code had been unmapped could not be called.
    say("unloaded.conversion", yesNo(convertsAnSdkVariant()));
    return 0;
}
