/*
 * Checks the callback, then the JS core and its invoker, before it builds the single string
 * argument, so false means that nothing was invoked.
 */
#include "JsCallback.h"

#include "host/js/HostJsCallbackInvoker.h"
#include "host/js/HostJsCore.h"

#include <QtGlobal>

#include <vector>

namespace tessel {

bool callPageFunction(const KJSCallbackRef& callback, const QString& jsonText)
{
    Q_ASSERT_X(!callback.isSpent(), "callPageFunction", "a one-shot page callback runs once");
    // Where asserts are compiled out, a spent callback stops here, since spend() emptied its
    // function.
    if (!callback.isCallable())
        return false;
    HostJsCore* core = HostJsCore::instance();
    HostJsCallbackInvoker* invoker = core ? core->callbackInvoker() : nullptr;
    if (!invoker)
        return false;
    std::vector<HostJsValue> arguments;
    arguments.push_back(HostJsValue::fromString(jsonText));
    invoker->invoke(&callback.context(), &callback.function(), arguments, 1);
    return true;
}

} // namespace tessel
