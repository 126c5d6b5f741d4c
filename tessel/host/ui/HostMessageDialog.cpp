/*
 * Builds a frameless message box and keeps its buttons for the dialog's whole life. The
 * constructor creates both buttons, and setButtons() then only rearranges, shows and hides them,
 * so texts and connections survive each change. A click ends the dialog through accept() or
 * reject(). With no system frame to drag, mouse events on the title label pass through the event
 * filter, which moves the window if title dragging is switched on.
 */
#include "host/ui/HostMessageDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// QMouseEvent::globalPos() is deprecated on Qt 6, whose globalPosition() Qt 5 lacks.
QPoint globalPointOf(const QMouseEvent* mouse)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return mouse->globalPosition().toPoint();
#else
    return mouse->globalPos();
#endif
}

QStyle::StandardPixmap pixmapOf(int iconType)
{
    switch (iconType) {
    case HostMessageDialog::WarningIcon:
        return QStyle::SP_MessageBoxWarning;
    case HostMessageDialog::CriticalIcon:
        return QStyle::SP_MessageBoxCritical;
    // An unknown type shows the information icon, though iconType() still reports the value that
    // was passed in.
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}
} // namespace

HostMessageDialog::HostMessageDialog(QWidget* parent, int iconType)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_iconType(iconType)
{
    setProperty("qtspyName", QStringLiteral("HostMessageDialog"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(pixmapOf(iconType)).pixmap(32, 32));

    // Page-supplied texts are shown as they are, never interpreted as markup.
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->installEventFilter(this);
    m_content = new QLabel(this);
    m_content->setTextFormat(Qt::PlainText);
    m_content->setWordWrap(true);

    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addWidget(m_content, 1);

    // The row and its layout must exist before addButton() is called, since it uses both. The
    // stretch goes in first and is never removed, which keeps the buttons at the trailing end of
    // the row.
    m_buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    addButton(PrimaryButton, tr("OK"));
    addButton(SecondaryButton, tr("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(body, 1);
    layout->addWidget(m_buttonRow);
}

HostMessageDialog::~HostMessageDialog() = default;

QPushButton* HostMessageDialog::addButton(int type, const QString& text)
{
    auto* button = new QPushButton(text, m_buttonRow);
    m_buttonRow->layout()->addWidget(button);
    m_buttons.insert(type, button);
    connect(button, &QPushButton::clicked, this,
            [this, type] { type == PrimaryButton ? accept() : reject(); });
    return button;
}

void HostMessageDialog::setFrameSize(const QSize& size)
{
    // A message box never grows beyond the screen it opens on.
    const QScreen* target = screen();
    resize(target ? size.boundedTo(target->availableGeometry().size()) : size);
}

void HostMessageDialog::setTitle(const QString& title)
{
    // The frameless window shows no title bar of its own, so the label carries the visible title;
    // the window title serves the window system, for example in a task list.
    m_title->setText(title);
    setWindowTitle(title);
}

QString HostMessageDialog::title() const
{
    return m_title->text();
}

void HostMessageDialog::setContent(const QString& content)
{
    m_content->setText(content);
}

QString HostMessageDialog::content() const
{
    return m_content->text();
}

void HostMessageDialog::setButtons(const QList<int>& types)
{
    auto* layout = static_cast<QHBoxLayout*>(m_buttonRow->layout());
    // All buttons leave the layout first, so adding them back sets their order: {1, 0} puts the
    // secondary button before the primary one. Hidden buttons stay in m_buttons and can return in
    // a later call, and an empty list hides them all.
    for (const QPointer<QPushButton>& button : qAsConst(m_buttons)) {
        layout->removeWidget(button);
        button->hide();
    }
    for (int type : types) {
        QPushButton* shown = button(type);
        if (!shown)
            continue;
        layout->addWidget(shown);
        shown->show();
    }
}

void HostMessageDialog::setButtonText(int type, const QString& text)
{
    if (QPushButton* target = button(type))
        target->setText(text);
}

QPushButton* HostMessageDialog::button(int type) const
{
    return m_buttons.value(type);
}

QList<int> HostMessageDialog::visibleButtons() const
{
    QList<int> types;
    auto* layout = m_buttonRow->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        // The stretch item has no widget and is skipped. isHidden() is used because isVisible() is
        // false for every child until the dialog itself is on screen, while a button that
        // setButtons() has shown already counts here.
        if (!widget || widget->isHidden())
            continue;
        for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
            if (it.value() == widget)
                types.append(it.key());
        }
    }
    return types;
}

void HostMessageDialog::openNonBlocking()
{
    // The caller goes on at once, so the outcome has to be taken from the dialog's accepted(),
    // rejected() or finished() signal.
    setWindowModality(Qt::WindowModal);
    open();
}

bool HostMessageDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && m_titleHitTest && dragTitle(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool HostMessageDialog::dragTitle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragging = true;
        // Keeps the distance from the window's corner to the pointer, so the window doesn't jump
        // when dragged. With the window at (500, 300) and a press at (510, 310) the offset is (10,
        // 10); moving the pointer to (600, 400) puts the window at (590, 390).
        m_dragOffset = globalPointOf(mouse) - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_dragging)
            return false;
        move(globalPointOf(static_cast<QMouseEvent*>(event)) - m_dragOffset);
        return true;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        // The release ends the drag but isn't consumed, so the label still receives it.
        return false;
    default:
        return false;
    }
}
