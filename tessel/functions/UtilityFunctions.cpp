#include "UtilityFunctions.h"

#include "core/AddinLog.h"

#include "handlers/KJSApiAccountHandler.h"

#include "host/base/HostApplication.h"
#include "host/base/HostRegistry.h"
#include "host/js/HostJsonConvert.h"
#include "host/taskpane/HostMainWindow.h"
#include "host/ui/HostMessageDialog.h"
#include "host/ui/HostStyle.h"

#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace tessel {

namespace {
Q_LOGGING_CATEGORY(lcSettings, "tessel.settings", QtWarningMsg)

constexpr char settingsGroup[] = "tessel";

// The boxes msgBox opened; each goes from the list when it is deleted.
QList<QPointer<HostMessageDialog>>& openMessageBoxes()
{
    static QList<QPointer<HostMessageDialog>> boxes;
    return boxes;
}

bool roomForMessageBox()
{
    openMessageBoxes().removeAll(QPointer<HostMessageDialog>());
    return openMessageBoxes().size() < messageBoxLimit;
}

// Why the store cannot keep `name` as a name of its own, or empty when it can. A separator would
// make a sub-group that another group and key also reach, and text that is not valid UTF-16
// has no faithful form in every store (a lone surrogate turns into another character).
QString nameFault(const QString& name)
{
    if (name.size() > settingsNameLimit)
        return QStringLiteral("it is longer than %1 units").arg(settingsNameLimit);
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("it holds a group separator");
        if (c.isNull())
            return QStringLiteral("it holds a NUL");
    }
    if (!name.isValidUtf16())
        return QStringLiteral("it is not valid UTF-16 text");
    return QString();
}

// Page text never reaches the log: only what was refused, its length and why.
bool acceptedName(const char* what, const QString& name)
{
    const QString fault = nameFault(name);
    if (!fault.isEmpty())
        qCWarning(lcSettings).nospace().noquote()
            << "refused a settings " << what << " of " << name.size() << " UTF-16 units: " << fault;
    return fault.isEmpty();
}

bool acceptedNames(const QString& group, const QString& key)
{
    return acceptedName("group", group) && acceptedName("key", key);
}

std::unique_ptr<QSettings> openTesselGroup()
{
    HostRegistry* registry = HostRegistry::instance();
    if (!registry) {
        logHostServiceFailure("readRegInt/writeRegInt", "settings store");
        return nullptr;
    }
    std::unique_ptr<QSettings> settings = registry->openPluginSettings();
    settings->beginGroup(QLatin1String(settingsGroup));
    return settings;
}

void enterPageGroup(QSettings& settings, const QString& group)
{
    if (!group.isEmpty())
        settings.beginGroup(group);
}

// A new key needs room both in its group and in the whole "tessel" group.
bool roomForNewKey(int groupKeys, int tesselKeys)
{
    if (groupKeys >= settingsGroupKeyLimit) {
        qCWarning(lcSettings) << "refused a new settings key: its group holds" << groupKeys
                              << "keys";
        return false;
    }
    if (tesselKeys >= settingsTesselKeyLimit) {
        qCWarning(lcSettings) << "refused a new settings key: the tessel group holds" << tesselKeys
                              << "keys";
        return false;
    }
    return true;
}

// Page-given lengths are taken as they come, bounded to what a window can have.
int scaledLength(int length)
{
    return int(qBound(0.0, HostStyle::scale(length), double(QWIDGETSIZE_MAX)));
}
} // namespace

QString test()
{
    return QStringLiteral("OK");
}

QString getColor()
{
    const QColor fallback(Qt::white);
    HostApplication* application = HostApplication::instance();
    const QColor color =
        application ? application->colorByName(fallback, QString(), false) : fallback;
    return HostJsonConvert::toJsonText(QVariantMap{{QStringLiteral("a"), color.alpha()},
                                                   {QStringLiteral("b"), color.blue()},
                                                   {QStringLiteral("g"), color.green()},
                                                   {QStringLiteral("r"), color.red()}});
}

HostJsCallStatus msgBox(int width, int height, const QString& title, const QString& content,
                        const QString& buttonText)
{
    if (!roomForMessageBox()) {
        qCWarning(lcJsApi) << "refused a message box:" << messageBoxLimit << "are open";
        return HostJsCallRefused;
    }
    HostApplication* application = HostApplication::instance();
    QWidget* parent = application ? application->currentMainWindow() : nullptr;
    auto* dialog = new HostMessageDialog(parent, HostMessageDialog::InformationIcon);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitleHitTest(true);
    dialog->setFrameSize(QSize(scaledLength(width), scaledLength(height)));
    dialog->setTitle(title);
    dialog->setContent(content);
    dialog->setButtons({HostMessageDialog::PrimaryButton});
    dialog->setButtonText(HostMessageDialog::PrimaryButton, buttonText);
    openMessageBoxes().append(dialog);
    dialog->openNonBlocking();
    return HostJsCallHandled;
}

int readRegInt(const QString& group, const QString& key, int defaultValue)
{
    // No value can live under an empty key.
    if (key.isEmpty() || !acceptedNames(group, key))
        return defaultValue;
    std::unique_ptr<QSettings> settings = openTesselGroup();
    if (!settings)
        return defaultValue;
    enterPageGroup(*settings, group);
    return settings->value(key, defaultValue).toInt();
}

HostJsCallStatus writeRegInt(const QString& group, const QString& key, int value)
{
    if (key.isEmpty() || !acceptedNames(group, key))
        return HostJsCallRefused;
    std::unique_ptr<QSettings> settings = openTesselGroup();
    if (!settings)
        return HostJsCallHandled;
    const int tesselKeys = settings->allKeys().size();
    enterPageGroup(*settings, group);
    if (!settings->contains(key) && !roomForNewKey(settings->childKeys().size(), tesselKeys))
        return HostJsCallRefused;
    settings->setValue(key, value);
    return HostJsCallHandled;
}

void openWebUrl(const QString& url)
{
    KJSApiAccountHandler::instance()->openWebUrl(url);
}

} // namespace tessel
