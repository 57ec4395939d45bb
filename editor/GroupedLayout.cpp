/*
 * Creates a group box the first time its name is asked for and returns the same form afterwards.
 */
#include "editor/GroupedLayout.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>

QFormLayout* GroupedLayout::Form(const QString& group)
{
    for (const auto& [name, form] : groups_)
        if (name == group)
            return form;
    auto* box = new QGroupBox(group.trimmed(), owner_);
    auto* form = new QFormLayout(box);
    int index = static_cast<int>(groups_.size());
    // Index 2, the third box, goes to row 1, column 0.
    grid_->addWidget(box, index / 2, index % 2);
    grid_->setColumnStretch(index % 2, 1);
    groups_.emplace_back(group, form);
    return form;
}
