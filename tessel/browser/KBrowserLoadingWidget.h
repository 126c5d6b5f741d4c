#pragma once

#include "KBrowserLoadingSpinWidget.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tessel {

// The page shown while a web page loads: a turning spinner above the text "Loading".
class KBrowserLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KBrowserLoadingWidget(QWidget* parent = nullptr);
    ~KBrowserLoadingWidget() override;

    // Turns the spinner from its start; a running animation starts over.
    void startLoading();
    void stopLoading();

    bool isLoading() const { return m_timer && m_timer->isActive(); }
    KBrowserLoadingSpinWidget* spinWidget() const { return m_spinWidget.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onLoading();

private:
    QPointer<KBrowserLoadingSpinWidget> m_spinWidget;
    QPointer<QTimer> m_timer;
    QPointer<QLabel> m_textLabel;
};

} // namespace tessel
