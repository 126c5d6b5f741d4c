/*
 * Combines a page area and a column of buttons in a dock widget. m_items holds the panes added
 * through addCommand(), while the buttons follow the current list command, whose changes reach
 * syncPaneButtons(). A click triggers the button's command; a pane command then calls back
 * showItem(), and activateItem() raises the page, updates the check marks and notifies the pane.
 * Code of the commands runs inside these calls and may destroy objects, hence the guarded pointers
 * and the repeated checks.
 */
#include "host/taskpane/HostTaskPaneContainer.h"

#include "host/taskpane/HostListCommand.h"
#include "host/taskpane/HostTaskPane.h"
#include "host/taskpane/HostTaskPaneCommand.h"
#include "host/ui/HostStyle.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int paneListMargin = 2;
constexpr int paneIconSize = 16;
} // namespace

HostTaskPaneContainer::HostTaskPaneContainer(QWidget* parent)
    : QDockWidget(parent)
    , m_ownList(new HostListCommand(this))
{
    setObjectName(QStringLiteral("HostTaskPaneContainer"));
    m_command = m_ownList.data();
    connect(m_ownList, &HostListCommand::commandsChanged, this,
            &HostTaskPaneContainer::syncPaneButtons);
    buildContent();
    setLocked(false);
}

HostTaskPaneContainer::~HostTaskPaneContainer()
{
    // Children go after this body; nothing they or the commands emit may reach this object then.
    for (const QPointer<HostTaskPaneCommand>& item : qAsConst(m_items)) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    // The list can hold commands that are not in m_items, and createPaneButton() connected their
    // changed signal to this object too.
    if (HostListCommand* list = listCommand()) {
        const QList<HostCommand*> listed = list->commands();
        for (HostCommand* command : listed)
            disconnect(command, nullptr, this, nullptr);
    }
    if (m_command)
        disconnect(m_command, nullptr, this, nullptr);
}

void HostTaskPaneContainer::setLocked(bool locked)
{
    m_locked = locked;
    setFeatures(locked ? QDockWidget::NoDockWidgetFeatures
                       : QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                             QDockWidget::DockWidgetFloatable);
}

HostTaskPane* HostTaskPaneContainer::taskPane() const
{
    return m_taskPane.data();
}

void HostTaskPaneContainer::setTaskPane(HostTaskPane* pane)
{
    if (pane == m_taskPane)
        return;
    if (m_taskPane) {
        HostTaskPane* old = m_taskPane.data();
        // The member is cleared first, so nothing that runs while the old page area is being
        // hidden can reach it through taskPane().
        m_taskPane.clear();
        old->hide();
        old->deleteLater();
    }
    m_taskPane = pane;
    if (!pane || !m_content)
        return;
    auto* row = qobject_cast<QHBoxLayout*>(m_content->layout());
    pane->setParent(m_content);
    // Index 0 puts the page area before the pane list, and stretch 1 gives it the spare width.
    if (row)
        row->insertWidget(0, pane, 1);
    // The active pane carries over: if the new area has no page for it yet, showPage() creates one
    // and requests the content widget from the command.
    if (m_activeItem)
        pane->showPage(m_activeItem);
}

HostCommand* HostTaskPaneContainer::command() const
{
    return m_command.data();
}

void HostTaskPaneContainer::setCommand(HostCommand* command)
{
    if (command == m_command)
        return;
    if (m_command)
        disconnect(m_command, &HostCommand::destroyed, this, nullptr);
    // listCommand() reads m_command, so here it still yields the old list and after the assignment
    // the new one.
    if (HostListCommand* list = listCommand())
        disconnect(list, &HostListCommand::commandsChanged, this, nullptr);
    m_command = command;
    if (HostListCommand* list = listCommand()) {
        connect(list, &HostListCommand::commandsChanged, this,
                &HostTaskPaneContainer::syncPaneButtons, Qt::UniqueConnection);
    }
    // When the command is destroyed, m_command is already null as the signal arrives, so the sync
    // sees an empty list and removes the buttons.
    if (m_command)
        connect(m_command, &HostCommand::destroyed, this, &HostTaskPaneContainer::syncPaneButtons);
    syncPaneButtons();
}

HostTaskPaneCommand* HostTaskPaneContainer::itemByType(int type) const
{
    // If several panes share a type, the one added first is returned.
    for (const QPointer<HostTaskPaneCommand>& item : m_items) {
        if (item && item->taskPaneType() == type)
            return item.data();
    }
    return nullptr;
}

QList<HostTaskPaneCommand*> HostTaskPaneContainer::items() const
{
    QList<HostTaskPaneCommand*> live;
    for (const QPointer<HostTaskPaneCommand>& item : m_items) {
        if (item)
            live.append(item.data());
    }
    return live;
}

void HostTaskPaneContainer::addCommand(HostTaskPaneCommand* command)
{
    if (!command || m_items.contains(command))
        return;
    m_items.append(command);
    // The container is set before the command is listed, because append() can lead straight to
    // syncPaneButtons() and the command's buttonMenu(), which may ask for container().
    command->setContainer(this);
    connect(command, &QObject::destroyed, this, &HostTaskPaneContainer::onItemDestroyed);
    if (HostListCommand* list = listCommand())
        list->append(command);
}

void HostTaskPaneContainer::activateItem(HostTaskPaneCommand* command)
{
    if (!command || !m_items.contains(command))
        return;
    QPointer<HostTaskPaneContainer> self(this);
    QPointer<HostTaskPaneCommand> item(command);
    // Set before the page is shown, so the pane's code already finds itself in activeItem() while
    // its widget is requested.
    m_activeItem = command;
    // Creating the page asks the command for its widget, which runs the command's code.
    if (m_taskPane)
        m_taskPane->showPage(command);
    if (!self || !item)
        return;
    updateButtonChecks();
    item->paneActivated();
    // paneActivated() can also end the container or the command, so both are checked once more.
    if (self && item)
        emit itemActivated(item);
}

HostTaskPaneCommand* HostTaskPaneContainer::activeItem() const
{
    return m_activeItem.data();
}

void HostTaskPaneContainer::setTitleText(const QString& title)
{
    m_titleText = title;
    setWindowTitle(title);
}

QWidget* HostTaskPaneContainer::contentWidget() const
{
    return widget();
}

void HostTaskPaneContainer::showItem(HostTaskPaneCommand* command)
{
    // The page area starts hidden, so it is shown here along with its surroundings. For a command
    // that was not added, the container still appears but the page in front stays the same.
    if (m_taskPane)
        m_taskPane->show();
    if (QWidget* content = contentWidget())
        content->show();
    show();
    activateItem(command);
}

QToolButton* HostTaskPaneContainer::paneButton(const HostCommand* command) const
{
    return m_buttons.value(command).data();
}

void HostTaskPaneContainer::buildContent()
{
    m_content = new QWidget(this);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_taskPane = new HostTaskPane(m_content);
    m_taskPane->hide(); // shown with the first pane the host or the user brings up
    row->addWidget(m_taskPane, 1);

    m_paneList = new QWidget(m_content);
    m_paneList->setObjectName(QStringLiteral("HostTaskPaneList"));
    m_paneListLayout = new QVBoxLayout(m_paneList);
    const int margin = static_cast<int>(HostStyle::scale(paneListMargin));
    m_paneListLayout->setContentsMargins(margin, margin, margin, margin);
    m_paneListLayout->setSpacing(margin);
    // The stretch stays behind the buttons, which are inserted from index 0 on, and so keeps them
    // at the top.
    m_paneListLayout->addStretch(1);
    row->addWidget(m_paneList, 0);

    setWidget(m_content);
}

HostListCommand* HostTaskPaneContainer::listCommand() const
{
    return qobject_cast<HostListCommand*>(m_command.data());
}

void HostTaskPaneContainer::syncPaneButtons()
{
    const QList<HostCommand*> listed =
        listCommand() ? listCommand()->commands() : QList<HostCommand*>();
    // A key may belong to a command that is already destroyed, so keys are only compared and not
    // dereferenced.
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        const bool stillListed =
            std::any_of(listed.begin(), listed.end(),
                        [&it](const HostCommand* command) { return command == it.key(); });
        if (stillListed) {
            ++it;
            continue;
        }
        if (QToolButton* button = it.value().data()) {
            button->hide();
            // Deferred: the button may be delivering the click that removed its command.
            button->deleteLater();
        }
        it = m_buttons.erase(it);
    }
    if (!m_paneListLayout)
        return;
    int position = 0;
    for (HostCommand* command : listed) {
        QToolButton* button = paneButton(command);
        if (!button)
            button = createPaneButton(command);
        // Each button is taken out and put back at its list index. If the first and third of three
        // commands have buttons, the new second one goes in at index 1 and pushes the third to 2.
        // Buttons awaiting deletion slide behind the listed ones.
        m_paneListLayout->removeWidget(button);
        m_paneListLayout->insertWidget(position++, button, 0, Qt::AlignHCenter);
    }
    updateButtonChecks();
}

QToolButton* HostTaskPaneContainer::createPaneButton(HostCommand* command)
{
    auto* button = new QToolButton(m_paneList);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(HostStyle::scaleSize(QSize(paneIconSize, paneIconSize)));
    // Registered first, because updatePaneButton() below finds the button through m_buttons.
    m_buttons.insert(command, button);

    QPointer<HostCommand> guarded(command);
    connect(button, &QToolButton::clicked, this, [this, guarded] {
        QPointer<HostTaskPaneContainer> self(this);
        if (guarded)
            guarded->trigger();
        // A click toggles a checkable button by itself. This brings the marks back in line with
        // m_activeItem, so the active pane's button stays checked when clicked again.
        if (self)
            updateButtonChecks();
    });
    connect(command, &HostCommand::changed, this, [this, guarded] {
        if (guarded)
            updatePaneButton(guarded);
    });
    if (auto* paneCommand = qobject_cast<HostTaskPaneCommand*>(command)) {
        if (QMenu* menu = paneCommand->buttonMenu()) {
            button->setMenu(menu);
            // In this mode the menu opens from a separate arrow, and a click on the button itself
            // still triggers the command.
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    updatePaneButton(command);
    return button;
}

void HostTaskPaneContainer::updatePaneButton(HostCommand* command)
{
    QToolButton* button = paneButton(command);
    // The changed signal may still arrive from a command that is no longer listed and has no
    // button.
    if (!button)
        return;
    button->setIcon(command->icon());
    button->setText(command->shortHint());
    button->setToolTip(command->shortHint());
    button->setEnabled(command->isEnabled());
    // An invisible command keeps its button, merely hidden, and with it its place in the list.
    button->setVisible(command->isVisible());
}

void HostTaskPaneContainer::updateButtonChecks()
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        // With no active pane all buttons end up unchecked. setChecked() does not emit clicked(),
        // so no command is triggered from here.
        if (QToolButton* button = it.value().data())
            button->setChecked(m_activeItem && it.key() == m_activeItem.data());
    }
}

void HostTaskPaneContainer::onItemDestroyed()
{
    // The destroyed pane's guarded pointer is null by now, so removing null entries removes that
    // pane.
    m_items.removeAll(QPointer<HostTaskPaneCommand>());
}
