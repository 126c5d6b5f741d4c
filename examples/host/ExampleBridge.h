#pragma once

#include <host/js/HostJsFunctionRegistrar.h>
#include <host/js/HostJsTypes.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <map>

struct HostJsExtensionObject;

// What the page's script reaches over QWebChannel: the names of the extension's functions and
// one call that forwards to the extension object, as a JS core would. Each page load is a page
// context of its own, so what the module keeps for the previous one is let go.
class ExampleBridge final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList functions READ functions CONSTANT)

public:
    ExampleBridge(HostJsExtensionObject* extension,
                  std::map<QString, HostJsFunctionEntry> functions, QObject* parent = nullptr);
    ~ExampleBridge() override;

    QStringList functions() const;

    // {"status": the callback's status, "result": the native result, absent when there is none}.
    // Status 0 is handled, 1 refused (wrong argument count), negative a failure.
    Q_INVOKABLE QJsonObject call(const QString& name, const QJsonArray& arguments);

public slots:
    void beginPageContext();

private:
    void endPageContext();

    HostJsExtensionObject* m_extension;
    std::map<QString, HostJsFunctionEntry> m_functions;
    HostJsCallContext m_context;
    std::int32_t m_nextContext = 1;
};
