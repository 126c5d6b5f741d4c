#include "UtilityFunctions.h"

#include "handlers/KJSApiAccountHandler.h"

#include "host/HostApplication.h"
#include "host/HostJsonConvert.h"
#include "host/HostMainWindow.h"
#include "host/HostMessageDialog.h"
#include "host/HostRegistry.h"
#include "host/HostStyle.h"

#include <QSettings>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace tessel {

namespace {
constexpr char settingsGroup[] = "tessel";

// One settings name that QSettings cannot split or merge ("/" and "\\" separate groups).
QString settingsName(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::unique_ptr<QSettings> openPageSettings(const QString& group)
{
    HostRegistry* registry = HostRegistry::instance();
    if (!registry)
        return nullptr;
    std::unique_ptr<QSettings> settings = registry->openPluginSettings();
    settings->beginGroup(QLatin1String(settingsGroup));
    if (!group.isEmpty())
        settings->beginGroup(settingsName(group));
    return settings;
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

void msgBox(int width, int height, const QString& title, const QString& content,
            const QString& buttonText)
{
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
    dialog->openNonBlocking();
}

int readRegInt(const QString& group, const QString& key, int defaultValue)
{
    std::unique_ptr<QSettings> settings = openPageSettings(group);
    // No value can live under an empty key.
    if (!settings || key.isEmpty())
        return defaultValue;
    return settings->value(settingsName(key), defaultValue).toInt();
}

HostJsCallStatus writeRegInt(const QString& group, const QString& key, int value)
{
    if (key.isEmpty())
        return HostJsCallRefused;
    if (std::unique_ptr<QSettings> settings = openPageSettings(group))
        settings->setValue(settingsName(key), value);
    return HostJsCallHandled;
}

void openWebUrl(const QString& url)
{
    KJSApiAccountHandler::instance()->openWebUrl(url);
}

} // namespace tessel
