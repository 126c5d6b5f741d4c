#include "SxAccount.h"

#include "host/base/HostUserInfo.h"

#include <QInputDialog>
#include <QPointer>
#include <QVariantMap>

SxAccount::SxAccount(const SxProfile& profile, QObject* parent)
    : QObject(parent)
    , m_signedIn(profile.signedIn.value_or(false))
    , m_userId(profile.userId)
    , m_storedUserId(profile.userId)
    , m_privilegeIds(profile.privileges)
{}

HostAccount* SxAccount::account(const QString&)
{
    return this;
}

HostPrivileges* SxAccount::privileges()
{
    return m_privilegeIds ? this : nullptr;
}

HostPrivileges::Snapshot SxAccount::snapshot() const
{
    Snapshot snapshot;
    snapshot.timestamp = QDateTime::currentDateTimeUtc();
    if (!m_signedIn || !m_privilegeIds)
        return snapshot;
    for (const QString& id : *m_privilegeIds) {
        Privilege privilege;
        privilege.name = id;
        privilege.category = QStringLiteral("sx");
        privilege.origin = QStringLiteral("profile");
        privilege.effective = snapshot.timestamp.addDays(-1);
        privilege.expiry = snapshot.timestamp.addYears(1);
        snapshot.privileges.insert(id, privilege);
    }
    return snapshot;
}

void SxAccount::userInfo(HostUserInfo* info) const
{
    if (!info)
        return;
    info->userId = userId();
    info->userName = info->userId;
    info->avatarUrl.clear();
}

void SxAccount::buyMembership(const QString& query, bool, int)
{
    emit purchaseRequested(query);
}

bool SxAccount::login(const QVariantMap& request)
{
    if (m_signedIn)
        return true;
    const bool silent = request.value(QStringLiteral("bSlient")).toBool();
    if (silent) {
        if (m_storedUserId.isEmpty())
            return false;
        signIn(m_storedUserId);
        return true;
    }
    openSignInDialog(request.value(QStringLiteral("bizSrc")).toString());
    return true;
}

void SxAccount::openSignInDialog(const QString& bizSrc)
{
    // Not modal to the caller: a page's request must not wait for the user.
    auto* dialog = new QInputDialog(m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("sxSignInDialog"));
    dialog->setWindowTitle(tr("Sign in to sx"));
    dialog->setLabelText(bizSrc.isEmpty() ? tr("User id:")
                                          : tr("User id (asked by %1):").arg(bizSrc));
    dialog->setTextValue(m_storedUserId);
    QPointer<SxAccount> self(this);
    connect(dialog, &QInputDialog::textValueSelected, this, [self](const QString& text) {
        if (self && !text.trimmed().isEmpty())
            self->signIn(text.trimmed());
    });
    dialog->open();
}

void SxAccount::signIn(const QString& userId)
{
    m_userId = userId;
    if (m_signedIn)
        return;
    m_signedIn = true;
    emit signedInChanged(true);
}

void SxAccount::signOut()
{
    if (!m_signedIn)
        return;
    m_signedIn = false;
    emit signedInChanged(false);
}
