#pragma once

// What a page is promised of every "Extension" function, in registration order: the result type
// and the argument types it is declared with. The function table test checks the table against
// it; the argument tests derive their wrong and extra argument lists from it.

#include "platform/OleAuto.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace declared {

constexpr VARTYPE S = VT_BSTR, I = VT_INT, B = VT_BOOL, F = VT_UNKNOWN;
constexpr VARTYPE Nothing = VT_EMPTY; // the call gives undefined

struct Function
{
    const char16_t* name;
    VARTYPE result;
    std::vector<VARTYPE> arguments;
    // Reads its first argument by the lenient rule: needs one, ignores the rest.
    bool readsOnlyTheFirst = false;

    std::string text() const { return QString::fromStdU16String(name).toStdString(); }
};

inline const std::vector<Function>& functions()
{
    static const std::vector<Function> table = {
        {u"test", S, {}},
        {u"getColor", S, {}},
        {u"calculateFormula", S, {S}},
        {u"getAppStatus", S, {S}, true},
        {u"runApp", S, {S}, true},
        {u"runAppByCallChain", S, {S}, true},
        {u"msgBox", Nothing, {I, I, S, S, S}},
        {u"readRegInt", I, {S, S, I}},
        {u"writeRegInt", Nothing, {S, S, I}},
        {u"getUserId", S, {}},
        {u"isLogin", B, {}},
        {u"login", Nothing, {S, B}},
        {u"isVip", Nothing, {F}},
        {u"getPurchaseSkuInfo", Nothing, {F}},
        {u"buyVaroVip", Nothing, {S, S, S}},
        {u"buyPlimVip", Nothing, {S, S, S}},
        {u"getSystemInfo", Nothing, {F}},
        {u"onThemeChange", Nothing, {F}},
        {u"offThemeChange", Nothing, {}},
        {u"openWebUrl", Nothing, {S}},
        {u"showDialog", B, {S, S, I, I, B}},
        {u"hideDialog", Nothing, {}},
        {u"reshowDialog", Nothing, {}},
        {u"showTaskPane", B, {S, S}},
        {u"dataCollect", Nothing, {S, S}},
        {u"closeRibbon", B, {S}},
        {u"feedback", Nothing, {S}},
        {u"setAppName", Nothing, {S}},
    };
    return table;
}

// The argument counts a function is refused with: none, one short and one over; a function
// that reads only its first argument is refused with none only.
inline std::vector<std::size_t> wrongArgumentCounts(const Function& function)
{
    const std::size_t declaredCount = function.arguments.size();
    if (declaredCount == 0)
        return {};
    if (function.readsOnlyTheFirst)
        return {0};
    std::vector<std::size_t> counts{0};
    if (declaredCount > 1)
        counts.push_back(declaredCount - 1);
    counts.push_back(declaredCount + 1);
    return counts;
}

// The declared argument types cut or stretched to `count`; a stretched list repeats the last.
inline std::vector<VARTYPE> argumentTypes(const Function& function, std::size_t count)
{
    std::vector<VARTYPE> types(function.arguments.begin(),
                               function.arguments.begin() +
                                   std::min(count, function.arguments.size()));
    while (types.size() < count)
        types.push_back(function.arguments.empty() ? S : function.arguments.back());
    return types;
}

} // namespace declared
