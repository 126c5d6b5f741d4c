#pragma once

#include "SxBridgeProtocol.h"

#include "host/js/HostExtensionApiMgr.h"
#include "host/js/HostJsFunctionRegistrar.h"
#include "host/js/HostJsValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct HostJsExtensionObject;
class SxPageFunction;

// One JavaScript context of one page: a document. It holds the extension objects the document
// sees, the page functions native code holds, and the call in progress, if any. A reload or a
// navigation makes a new context; the old one is closed and its functions become no-ops.
class SxPageContext : public std::enable_shared_from_this<SxPageContext>
{
public:
    // Runs a script in the document's page (asynchronously, in the bridge keeper's world).
    using ScriptRunner = std::function<void(const QString& script)>;

    static constexpr int kMaxArguments = 64;
    static constexpr std::size_t kMaxLiveFunctions = 4096;

    SxPageContext(const HostJsCallContext& id, const QString& deliverName, ScriptRunner runner);
    ~SxPageContext();
    SxPageContext(const SxPageContext&) = delete;
    SxPageContext& operator=(const SxPageContext&) = delete;

    const HostJsCallContext& id() const { return m_id; }
    bool isClosed() const { return m_closed; }
    // Tells the modules the context is gone and lets the extension objects go; later deliveries
    // do nothing.
    void close();

    // Creates the extension `name` through `factory` and defines its functions.
    bool addExtension(const QString& name, HostExtensionFactory factory, const QUrl& pageUrl);
    // The extensions with their functions' names and numbers, as the document sees them.
    std::vector<SxBridgeProtocol::Extension> describe() const;
    int extensionCount() const { return int(m_extensions.size()); }

    // Runs the call; a refused call answers HostJsCallRefused. The answer lets go of every
    // function the call sent that native code does not hold.
    SxBridgeProtocol::CallAnswer call(const SxBridgeProtocol::CallRequest& request);

    // Calls the page's function with `arguments`: inside the document's call in progress, the
    // call's answer carries it; otherwise it is posted to the page.
    HRESULT deliver(const SxPageFunction& function, const std::vector<HostJsValue>& arguments);

    std::size_t liveFunctionCount() const { return m_functions.size(); }
    bool holdsFunction(qint64 functionId) const { return m_functions.count(functionId) != 0; }

    // Where the registrar's adopt puts a new object and finish puts a call's result.
    struct CallFrame
    {
        bool finished = false;
        bool hasValue = false;
        QJsonValue value;
        QJsonArray callbacks;
    };
    static void finishCall(void* finishArg, const HostJsValue* result);

private:
    struct Extension
    {
        QString name;
        HostJsExtensionObject* object = nullptr;
        std::vector<HostJsFunctionEntry> functions;
        std::unordered_map<std::int32_t, std::size_t> byId;
    };

    SxBridgeProtocol::CallAnswer run(const SxBridgeProtocol::CallRequest& request);
    // Adds the functions in `sent` that no native code holds to `released`.
    void releaseUnheld(const QJsonArray& sent, QJsonArray* released) const;
    HostJsValue functionValue(qint64 functionId);
    void functionReleased(SxPageFunction* function);
    SxBridgeProtocol::CallAnswer answer(int status, CallFrame& frame);

    const HostJsCallContext m_id;
    const QString m_deliverName;
    ScriptRunner m_runner;
    bool m_closed = false;
    std::vector<Extension> m_extensions;
    std::unordered_map<qint64, SxPageFunction*> m_functions;
    QJsonArray m_released;
    CallFrame* m_activeCall = nullptr;
};
