#pragma once

#include <QPixmap>
#include <QWidget>

namespace tessel {

// The loading page's spinner: one ring image, turned by the painter.
class KBrowserLoadingSpinWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KBrowserLoadingSpinWidget(QWidget* parent = nullptr);
    ~KBrowserLoadingSpinWidget() override;

    void resetAngle() { m_angle = 0; }
    // One animation step: 0, 10, ..., 360, then 0 again.
    void advance();
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_angle = 0;
    QPixmap m_lightPixmap;
    QPixmap m_darkPixmap;
};

} // namespace tessel
