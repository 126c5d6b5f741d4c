/*
 * Gives the add-in's interface code its scaling, images, skin check, title cutting and font name,
 * mostly by asking the host. Without a host application, images are null and the skin counts as
 * not dark.
 */
#include "UiHelpers.h"

#include "host/base/HostApplication.h"
#include "host/ui/HostSkin.h"
#include "host/ui/HostStyle.h"

#include <QIcon>

namespace tessel {

double scaleForDpi(double length)
{
    return HostStyle::scale(length);
}

QPixmap loadPixmap(const QByteArray& name, int width, int height, Qt::TransformationMode mode)
{
    HostApplication* application = HostApplication::instance();
    if (!application)
        return QPixmap();
    const QIcon icon = application->loadIcon(QStringLiteral("Tessel/") + QString::fromUtf8(name));
    const int scaledWidth = int(scaleForDpi(width));
    const int scaledHeight = int(scaleForDpi(height));
    const QPixmap pixmap = icon.pixmap(QSize(scaledWidth, scaledHeight), QIcon::Normal, QIcon::Off);
    if (pixmap.isNull())
        return pixmap;
    // An icon may return a smaller pixmap than requested, so it is brought to the exact width; the
    // height follows from its proportions.
    return pixmap.scaledToWidth(scaledWidth, mode);
}

bool isDarkSkinActive()
{
    HostApplication* application = HostApplication::instance();
    HostSkin* skin = application ? application->skin() : nullptr;
    return skin && skin->isDarkSkin();
}

QString cutTitle(const QString& text, int limit)
{
    if (limit <= 0)
        return QString();
    if (text.size() <= limit)
        return text;
    int length = limit;
    // Reading at `length` is within bounds because the text is longer than the limit. With "ab"
    // plus a surrogate pair and limit 3, the result is "ab".
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

QString uiFontFamily()
{
    return QString::fromLatin1("Microsoft YaHei");
}

} // namespace tessel
