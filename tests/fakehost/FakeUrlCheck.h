#pragma once

#include "host/base/HostServiceScope.h"
#include "host/browser/HostUrlCheck.h"

class QUrl;

namespace fakehost {

// The host's own rule for addresses to open: one answer for every web address. Installed while
// it lives.
class FakeUrlCheck final : public HostUrlCheck
{
public:
    explicit FakeUrlCheck(bool allows)
        : m_allows(allows)
    {}
    FakeUrlCheck(const FakeUrlCheck&) = delete;
    FakeUrlCheck& operator=(const FakeUrlCheck&) = delete;

    bool mayOpen(const QUrl&) const override { return m_allows; }

private:
    bool m_allows;
    HostServiceScope<HostUrlCheck> m_scope{this};
};

} // namespace fakehost
