#pragma once

#include <QJsonArray>
#include <QString>
#include <QUrl>

struct HostBrowsersGroup;
class SxJsCore;

// A call of an extension's function that the host makes itself, as a document at `pageUrl` in
// `group` would: the same extension objects and the same functions (the function policy decides
// for that URL), in a context of its own that closes once the call has returned. sx's command
// line opens its pane and dialog this way, without waiting for a page to load first.
class SxHostCall final
{
public:
    // Whether the function was found and handled the call (the extension did not refuse it).
    static bool call(SxJsCore& core, const HostBrowsersGroup* group, const QUrl& pageUrl,
                     const QString& extension, const QString& function,
                     const QJsonArray& arguments);
};
