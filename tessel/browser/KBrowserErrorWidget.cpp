#include "KBrowserErrorWidget.h"

#include "BrowserTheme.h"
#include "StatusPageLayout.h"

#include "core/UiHelpers.h"
#include "host/ui/HostDrawHelper.h"

#include <QBoxLayout>
#include <QFontInfo>

namespace tessel {

using statuspage::centredLabel;
using statuspage::centredRow;
using statuspage::scaled;

namespace {
constexpr int imageSize = 80;
const QColor defaultReloadColor(73, 143, 242, 216);

// The application's default font at the screen's scale: the theme's fonts come scaled, and a
// fallback that is not would leave the link at one size while the text around it grows.
QFont scaledDefaultFont()
{
    QFont font;
    font.setPixelSize(qMax(1, int(scaleForDpi(QFontInfo(font).pixelSize()))));
    return font;
}
} // namespace

KBrowserErrorWidget::KBrowserErrorWidget(QWidget* parent)
    : QWidget(parent)
    , m_lightPixmap(
          loadPixmap("widget/load_fail_light", imageSize, imageSize, Qt::SmoothTransformation))
    , m_darkPixmap(
          loadPixmap("widget/load_fail_dark", imageSize, imageSize, Qt::SmoothTransformation))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignCenter);
    column->addStretch(1);

    QHBoxLayout* imageRow = centredRow();
    column->addLayout(imageRow, 0);
    imageRow->addStretch(1);
    imageRow->addSpacing(scaled(3));
    m_imageLabel = new QLabel(this);
    m_imageLabel->setObjectName(QStringLiteral("imageLabel"));
    m_imageLabel->setFixedSize(scaled(imageSize), scaled(imageSize));
    m_imageLabel->setAlignment(Qt::AlignCenter);
    imageRow->addWidget(m_imageLabel);
    imageRow->addStretch(1);

    column->addSpacing(scaled(6));

    QHBoxLayout* textRow = centredRow();
    column->addLayout(textRow);
    textRow->addStretch(1);
    m_textLabel = centredLabel(this, "textLabel", 22);
    m_textLabel->setText(tr("Load Failed"));
    textRow->addWidget(m_textLabel);
    textRow->addStretch(1);

    QHBoxLayout* linkRow = centredRow();
    column->addLayout(linkRow);
    linkRow->addStretch(1);
    m_linkLabel = centredLabel(this, "linkLabel", 22);
    connect(m_linkLabel, SIGNAL(linkActivated(QString)), this, SLOT(onErrorWidgetRetry()));
    linkRow->addWidget(m_linkLabel);
    linkRow->addStretch(1);

    column->addStretch(1);
}

KBrowserErrorWidget::~KBrowserErrorWidget() = default;

QString KBrowserErrorWidget::reloadLinkHtml() const
{
    const QString className = browsertheme::skinClassName(this);
    // The font's actual pixel size: a font given in points (or the default font) has no pixel
    // size of its own, and "-1px" would not be a size at all.
    const QFont font = HostDrawHelper::themeFontWithDpi(className, HostDrawHelper::textProperty(),
                                                        scaledDefaultFont());
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const QColor color =
        HostDrawHelper::themeColor(className, QStringLiteral("reload-text"), defaultReloadColor);
    return QStringLiteral("<p style=\"font-size:%1px;font-family:'Microsoft YaHei';\"><a "
                          "href='BrowserWidgetReLoad' style=\"color:%2;text-decoration: "
                          "none;\">%3</a></p>")
        .arg(QString::number(size), color.name(QColor::HexRgb), tr("ReLoad"));
}

void KBrowserErrorWidget::paintEvent(QPaintEvent*)
{
    browsertheme::paintBackground(this);
    if (m_imageLabel) {
        // Setting a label's pixmap always repaints it, and with it this widget: only a change
        // of skin may do that, or every paint would ask for the next.
        const QPixmap& image = isDarkSkinActive() ? m_darkPixmap : m_lightPixmap;
        if (m_imageLabel->pixmap(Qt::ReturnByValue).cacheKey() != image.cacheKey())
            m_imageLabel->setPixmap(image);
    }
    browsertheme::styleLabel(this, m_textLabel);
    if (m_linkLabel)
        m_linkLabel->setText(reloadLinkHtml());
}

void KBrowserErrorWidget::onErrorWidgetRetry()
{
    emit errorWidgetRetry();
}

} // namespace tessel
