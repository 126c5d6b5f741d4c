/*
 * Wraps a shared app context in a variant, first making sure that its meta type is registered; a
 * function-local static does that on the first call and keeps the id for later ones.
 */
#include "host/base/HostAppContext.h"

HostAppContext::HostAppContext(QObject* parent)
    : QObject(parent)
{}

HostAppContext::~HostAppContext() = default;

int HostAppContext::pointerMetaType()
{
    static const int type = qRegisterMetaType<QSharedPointer<HostAppContext>>();
    return type;
}

QVariant HostAppContext::toVariant(const QSharedPointer<HostAppContext>& context)
{
    pointerMetaType();
    return QVariant::fromValue(context);
}
