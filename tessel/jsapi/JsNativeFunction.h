#pragma once

// Turns a plain C++ function into a row of the JS function table: its parameter types give the
// declared argument descriptors, its return type the declared result type, and one generated
// native callback checks the argument count, reads the arguments by position, calls the
// function and writes its result.
//
// Parameter types: QString (string), int (integer), bool (boolean), KJSCallbackRef& (a page
// function), JsLenientString (a string read by the lenient rule; the call then needs at least
// one argument and ignores further ones). A leading `const HostJsCallContext&` receives the
// caller's page context and is no argument. A call with an argument that cannot be read (the
// JS core or the add-in ran out of memory making it) is refused before any work, as a call with
// the wrong count is. Return types: void (no result), QString, bool, int,
// and HostJsCallStatus (no result; HostJsCallRefused refuses the call).

#include "KJSCallbackRef.h"

#include "core/AddinLog.h"

#include "host/js/HostJsFunctionRegistrar.h"
#include "host/js/HostJsValue.h"

#include <QString>

#include <array>
#include <tuple>
#include <type_traits>

namespace tessel {

// A string argument read by the lenient rule: exact strings, pointer strings, then conversion.
struct JsLenientString
{
    QString text;
};

namespace jsargs {

// False when the JS core could not make the value (its allocation failed): such an argument is
// not read as an empty one, the call is refused.
bool isMade(const HostJsValue& value);

QString readString(const HostJsValue& value);
int readInt(const HostJsValue& value);
bool readBool(const HostJsValue& value);
// False when the conversion to text ran out of memory.
bool readLenientString(HostJsValue& value, QString* text);
// False when the function value could not be copied.
bool readCallback(const HostJsCallContext& context, const HostJsValue& value, KJSCallbackRef* ref);

void writeResult(HostJsValue* result, const QString& text);
void writeResult(HostJsValue* result, bool value);
void writeResult(HostJsValue* result, int value);

// Arg<T>::read stores the argument in `*out` and answers whether it could be read.
template <class T>
struct Arg;

template <>
struct Arg<QString>
{
    static constexpr VARTYPE vt = VT_BSTR;
    static constexpr WORD marker = 0;
    static bool read(const HostJsCallContext&, HostJsValue& v, QString* out)
    {
        *out = readString(v);
        return true;
    }
};
template <>
struct Arg<int>
{
    static constexpr VARTYPE vt = VT_INT;
    static constexpr WORD marker = 0;
    static bool read(const HostJsCallContext&, HostJsValue& v, int* out)
    {
        *out = readInt(v);
        return true;
    }
};
template <>
struct Arg<bool>
{
    static constexpr VARTYPE vt = VT_BOOL;
    static constexpr WORD marker = 0;
    static bool read(const HostJsCallContext&, HostJsValue& v, bool* out)
    {
        *out = readBool(v);
        return true;
    }
};
template <>
struct Arg<KJSCallbackRef>
{
    static constexpr VARTYPE vt = VT_UNKNOWN;
    static constexpr WORD marker = HostJsFunctionArgMarker;
    static bool read(const HostJsCallContext& c, HostJsValue& v, KJSCallbackRef* out)
    {
        return readCallback(c, v, out);
    }
};
template <>
struct Arg<JsLenientString>
{
    static constexpr VARTYPE vt = VT_BSTR;
    static constexpr WORD marker = 0;
    static bool read(const HostJsCallContext&, HostJsValue& v, JsLenientString* out)
    {
        return readLenientString(v, &out->text);
    }
};

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class R>
constexpr int resultTypeOf()
{
    if constexpr (std::is_same_v<R, QString>)
        return HostJsResultString;
    else if constexpr (std::is_same_v<R, bool>)
        return HostJsResultBool;
    else if constexpr (std::is_same_v<R, int>)
        return HostJsResultInt;
    else
        return HostJsResultNone;
}

template <class Signature>
struct Traits;

template <class R, class... A>
struct Traits<R (*)(A...)>
{
    using Params = std::tuple<Plain<A>...>;
    static constexpr bool takesContext =
        sizeof...(A) > 0 &&
        std::is_same_v<std::tuple_element_t<0, std::tuple<Plain<A>..., void>>, HostJsCallContext>;
};

template <class... A>
struct ArgumentList
{
    using Values = std::tuple<A...>;
    static constexpr unsigned count = sizeof...(A);
    static constexpr bool lenient = (std::is_same_v<A, JsLenientString> || ...);

    static std::array<VARIANT, sizeof...(A) + 1> descriptors()
    {
        std::array<VARIANT, sizeof...(A) + 1> list{};
        VARTYPE types[] = {Arg<A>::vt..., VT_EMPTY};
        WORD markers[] = {Arg<A>::marker..., 0};
        for (std::size_t i = 0; i < sizeof...(A); ++i) {
            list[i].vt = types[i];
            list[i].wReserved2 = markers[i];
        }
        return list;
    }

    static bool accepts(const HostJsArgList* args)
    {
        const unsigned given = args ? args->count : 0;
        if (given > 0 && (!args || !args->items))
            return false;
        return lenient ? given >= count : given == count;
    }

    // Reads every declared argument into `values`, stopping at the first that cannot be read.
    static bool read(const HostJsCallContext& context, HostJsArgList* args, Values& values)
    {
        return readEach(context, args, values, std::index_sequence_for<A...>());
    }

private:
    template <std::size_t... I>
    static bool readEach(const HostJsCallContext& context, HostJsArgList* args, Values& values,
                         std::index_sequence<I...>)
    {
        return ((isMade(args->items[I]) &&
                 Arg<A>::read(context, args->items[I], &std::get<I>(values))) &&
                ...);
    }
};

template <class Tuple>
struct ArgumentsOf;
template <class... A>
struct ArgumentsOf<std::tuple<A...>>
{
    using type = ArgumentList<A...>;
};
template <class... A>
struct ArgumentsOf<std::tuple<HostJsCallContext, A...>>
{
    using type = ArgumentList<A...>;
};

template <class R, class... A, class Values, std::size_t... I>
R callWith(R (*function)(A...), const HostJsCallContext& context, Values& values,
           std::index_sequence<I...>)
{
    if constexpr (Traits<R (*)(A...)>::takesContext)
        return function(context, std::get<I>(values)...);
    else
        return function(std::get<I>(values)...);
}

} // namespace jsargs

// One row of the function table.
struct JsFunctionRow
{
    const char16_t* name;
    int resultType;
    HostJsNativeCallback callback;
    unsigned argumentCount;
    const VARIANT* descriptors;
};

template <auto Function>
class JsNativeFunction
{
    using Signature = decltype(Function);
    using Traits = jsargs::Traits<Signature>;
    using Arguments = typename jsargs::ArgumentsOf<typename Traits::Params>::type;

    template <class R>
    struct ResultOf;
    template <class R, class... A>
    struct ResultOf<R (*)(A...)>
    {
        using type = R;
    };
    using Result = typename ResultOf<Signature>::type;

public:
    static int callback(HostJsExtensionObject*, HostJsCallContext* context, HostJsArgList* args,
                        HostJsValue* result, void*)
    {
        if (Arguments::count > 0 && !Arguments::accepts(args)) {
            logRefusedCall(name(),
                           QStringLiteral("expects %1%2 argument%3, got %4")
                               .arg(Arguments::lenient ? QStringLiteral("at least ") : QString())
                               .arg(Arguments::count)
                               .arg(Arguments::count == 1 ? QString() : QStringLiteral("s"))
                               .arg(args ? args->count : 0));
            return HostJsCallRefused;
        }
        const HostJsCallContext caller = context ? *context : HostJsCallContext();
        typename Arguments::Values values;
        if (!Arguments::read(caller, args, values)) {
            logRefusedCall(name(), QStringLiteral("its arguments could not be read (no memory)"));
            return HostJsCallRefused;
        }
        constexpr auto indices = std::make_index_sequence<Arguments::count>();
        if constexpr (std::is_void_v<Result>) {
            jsargs::callWith(Function, caller, values, indices);
            return HostJsCallHandled;
        } else if constexpr (std::is_same_v<Result, HostJsCallStatus>) {
            return jsargs::callWith(Function, caller, values, indices);
        } else {
            const Result answer = jsargs::callWith(Function, caller, values, indices);
            if (result)
                jsargs::writeResult(result, answer);
            return HostJsCallHandled;
        }
    }

    static JsFunctionRow row(const char16_t* functionName)
    {
        static const auto descriptors = Arguments::descriptors();
        name() = functionName;
        return {functionName, jsargs::resultTypeOf<Result>(), &callback, Arguments::count,
                descriptors.data()};
    }

private:
    // The row's name, for the log: the table names each function once.
    static const char16_t*& name()
    {
        static const char16_t* rowName = nullptr;
        return rowName;
    }
};

} // namespace tessel
