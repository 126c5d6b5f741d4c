#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace tessel {

// The page shown when a web page failed: an image, "Load Failed" and a "ReLoad" link.
class KBrowserErrorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KBrowserErrorWidget(QWidget* parent = nullptr);
    ~KBrowserErrorWidget() override;

    // The reload link's rich text for the current skin and theme.
    QString reloadLinkHtml() const;

signals:
    void errorWidgetRetry();

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onErrorWidgetRetry();

private:
    QPointer<QLabel> m_linkLabel;
    QPointer<QLabel> m_textLabel;
    QPointer<QLabel> m_imageLabel;
    QPixmap m_lightPixmap;
    QPixmap m_darkPixmap;
};

} // namespace tessel
