#pragma once

// Turns a plain C++ function into a row of the JS function table: its parameter types give the
// declared argument descriptors, its return type the declared result type, and one generated
// native callback checks the argument count, reads the arguments by position, calls the
// function and writes its result.
//
// Parameter types: QString (string), int (integer), bool (boolean), KJSCallbackRef& (a page
// function), JsLenientString (a string read by the lenient rule; the call then needs at least
// one argument and ignores further ones). A leading `const HostJsCallContext&` receives the
// caller's page context and is no argument. Return types: void (no result), QString, bool, int,
// and HostJsCallStatus (no result; HostJsCallRefused refuses the call).

#include "KJSCallbackRef.h"

#include "host/HostJsFunctionRegistrar.h"
#include "host/HostJsValue.h"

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

QString readString(const HostJsValue& value);
int readInt(const HostJsValue& value);
bool readBool(const HostJsValue& value);
QString readLenientString(HostJsValue& value);

void writeResult(HostJsValue* result, const QString& text);
void writeResult(HostJsValue* result, bool value);
void writeResult(HostJsValue* result, int value);

template <class T>
struct Arg;

template <>
struct Arg<QString>
{
    static constexpr VARTYPE vt = VT_BSTR;
    static constexpr WORD marker = 0;
    static QString read(const HostJsCallContext&, HostJsValue& v) { return readString(v); }
};
template <>
struct Arg<int>
{
    static constexpr VARTYPE vt = VT_INT;
    static constexpr WORD marker = 0;
    static int read(const HostJsCallContext&, HostJsValue& v) { return readInt(v); }
};
template <>
struct Arg<bool>
{
    static constexpr VARTYPE vt = VT_BOOL;
    static constexpr WORD marker = 0;
    static bool read(const HostJsCallContext&, HostJsValue& v) { return readBool(v); }
};
template <>
struct Arg<KJSCallbackRef>
{
    static constexpr VARTYPE vt = VT_UNKNOWN;
    static constexpr WORD marker = HostJsFunctionArgMarker;
    static KJSCallbackRef read(const HostJsCallContext& c, HostJsValue& v) { return {c, v}; }
};
template <>
struct Arg<JsLenientString>
{
    static constexpr VARTYPE vt = VT_BSTR;
    static constexpr WORD marker = 0;
    static JsLenientString read(const HostJsCallContext&, HostJsValue& v)
    {
        return {readLenientString(v)};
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
        sizeof...(A) > 0 && std::is_same_v<std::tuple_element_t<0, std::tuple<Plain<A>..., void>>,
                                            HostJsCallContext>;
};

template <class... A>
struct ArgumentList
{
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

template <class R, class... A, std::size_t... I>
R callWith(R (*function)(A...), const HostJsCallContext& context, HostJsArgList* args,
           std::index_sequence<I...>)
{
    if constexpr (Traits<R (*)(A...)>::takesContext) {
        using Rest = std::tuple<Plain<A>...>;
        auto values = std::make_tuple(
            Arg<std::tuple_element_t<I + 1, Rest>>::read(context, args->items[I])...);
        return function(context, std::get<I>(values)...);
    } else {
        auto values = std::make_tuple(Arg<Plain<A>>::read(context, args->items[I])...);
        return function(std::get<I>(values)...);
    }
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
        if (Arguments::count > 0 && !Arguments::accepts(args))
            return HostJsCallRefused;
        const HostJsCallContext caller = context ? *context : HostJsCallContext();
        constexpr auto indices = std::make_index_sequence<Arguments::count>();
        if constexpr (std::is_void_v<Result>) {
            jsargs::callWith(Function, caller, args, indices);
            return HostJsCallHandled;
        } else if constexpr (std::is_same_v<Result, HostJsCallStatus>) {
            return jsargs::callWith(Function, caller, args, indices);
        } else {
            const Result answer = jsargs::callWith(Function, caller, args, indices);
            if (result)
                jsargs::writeResult(result, answer);
            return HostJsCallHandled;
        }
    }

    static JsFunctionRow row(const char16_t* name)
    {
        static const auto descriptors = Arguments::descriptors();
        return {name, jsargs::resultTypeOf<Result>(), &callback, Arguments::count, descriptors.data()};
    }
};

} // namespace tessel
