#pragma once

#include <QString>
#include <QUrl>

namespace tessel {

// Scheme and host of the payment and feedback pages (no trailing slash). They are settings of
// the add-in, read from the host's plug-in store, group "tesselServicePages" (outside the
// "tessel" group that pages write), keys "paymentPageBase" and "feedbackPageBase". A missing or
// unusable value (not an http or https address with a host and nothing else) gives the default.
QString paymentPageBase();
QString feedbackPageBase();
QString defaultPaymentPageBase();
QString defaultFeedbackPageBase();

// A text as one URL query value: everything but unreserved characters percent-encoded, so the
// value can neither end its query item nor add one.
QString queryValue(const QString& text);

struct FeedbackDetails
{
    QString productName;
    QString appName;
    QString appVersion;
    QString channel;
    QString userId;
};

QUrl paymentPageUrl(const QString& csource, const QString& position, const QString& payconfig);
QUrl feedbackPageUrl(const FeedbackDetails& details);
// A text as one value of the membership purchase query, in its own form but for the characters
// that would end it or start another part: '&', '=', '#' and '%' are percent-encoded. So a page
// cannot add or override a part, and spaces, '/', '+' and non-ASCII text reach the host as
// they are.
QString membershipQueryValue(const QString& text);

// The source followed by the "position", "payconfig" and "component" parts, each value as
// membershipQueryValue gives it.
QString membershipPurchaseQuery(const QString& csource, const QString& position,
                                const QString& payconfig, const QString& component);

} // namespace tessel
