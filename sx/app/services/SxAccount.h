#pragma once

#include "SxProfile.h"

#include "host/base/HostAccount.h"
#include "host/base/HostAccountSdk.h"
#include "host/base/HostAccountService.h"
#include "host/base/HostPrivileges.h"

#include <QObject>

class QWidget;

// The signed-in user of the profile: sign-in state, user id, privileges and the purchase flow.
// A silent sign-in succeeds with the user id the profile stores; otherwise the sign-in dialog asks.
class SxAccount final : public QObject,
                        public HostAccountSdk,
                        public HostAccount,
                        public HostPrivileges,
                        public HostAccountService
{
    Q_OBJECT

public:
    explicit SxAccount(const SxProfile& profile, QObject* parent = nullptr);

    // HostAccountSdk
    HostAccount* account(const QString& name) override;
    bool login(const QVariantMap& request) override;
    // HostAccount and HostAccountService
    bool isLogined() const override { return m_signedIn; }
    HostPrivileges* privileges() override;
    void userInfo(HostUserInfo* info) const override;
    void buyMembership(const QString& query, bool flag, int number) override;
    // HostPrivileges
    Snapshot snapshot() const override;

    QString userId() const { return m_signedIn ? m_userId : QString(); }
    void signIn(const QString& userId);
    void signOut();
    // The sign-in dialog's parent (the current main window).
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

signals:
    void signedInChanged(bool signedIn);
    void purchaseRequested(const QString& query);

private:
    void openSignInDialog(const QString& bizSrc);

    bool m_signedIn = false;
    QString m_userId;       // what sign-in gave, or the stored one
    QString m_storedUserId; // the profile's, for silent sign-in
    std::optional<QStringList> m_privilegeIds;
    QWidget* m_dialogParent = nullptr;
};
