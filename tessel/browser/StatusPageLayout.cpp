/*
 * Makes the layout and label pieces of a status page as plain Qt objects.
 */
#include "StatusPageLayout.h"

#include "core/UiHelpers.h"

#include <QBoxLayout>
#include <QLabel>

namespace tessel {
namespace statuspage {

int scaled(double length)
{
    // The cast drops the fraction: a scaled 22.5 becomes 22.
    return int(scaleForDpi(length));
}

QHBoxLayout* centredRow()
{
    // Made without a parent, so the caller has to add it to a layout or widget that takes
    // ownership.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignCenter);
    return row;
}

QLabel* centredLabel(QWidget* parent, const char* objectName, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(scaled(height));
    return label;
}

} // namespace statuspage
} // namespace tessel
