#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QDialog>
#include <QMap>
#include <QPoint>
#include <QPointer>

class QLabel;
class QPushButton;

// The host's frameless message box: an icon, a title area, a plain-text content and a row of
// buttons. A button press closes the dialog (type 0 accepts, the others reject).
class SXSDK_EXPORT HostMessageDialog : public QDialog
{
    Q_OBJECT

public:
    enum IconType
    {
        InformationIcon = 0,
        WarningIcon = 1,
        CriticalIcon = 2
    };
    enum ButtonType
    {
        PrimaryButton = 0,
        SecondaryButton = 1
    };

    HostMessageDialog(QWidget* parent, int iconType);
    ~HostMessageDialog() override;

    int iconType() const { return m_iconType; }
    // When on, dragging the title area moves the window.
    void setTitleHitTest(bool enabled) { m_titleHitTest = enabled; }
    bool titleHitTest() const { return m_titleHitTest; }
    // The whole window's size, in device pixels.
    void setFrameSize(const QSize& size);

    void setTitle(const QString& title);
    QString title() const;
    void setContent(const QString& content);
    QString content() const;

    // Shows exactly the buttons of the given types, in that order; unknown types are ignored.
    void setButtons(const QList<int>& types);
    void setButtonText(int type, const QString& text);
    // Null for a type the dialog does not have.
    QPushButton* button(int type) const;
    // The shown buttons' types, in order.
    QList<int> visibleButtons() const;

    // Opens window-modally and returns at once.
    void openNonBlocking();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(int type, const QString& text);
    bool dragTitle(QEvent* event);

    int m_iconType;
    bool m_titleHitTest = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_content;
    QPointer<QWidget> m_buttonRow;
    QMap<int, QPointer<QPushButton>> m_buttons;
};
