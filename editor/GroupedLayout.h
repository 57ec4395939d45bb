#pragma once
// Group boxes of a page laid out two to a row in the order they are first named, each holding a
// form of labelled rows.

#include <QString>

#include <utility>
#include <vector>

class QFormLayout;
class QGridLayout;
class QWidget;

class GroupedLayout {
public:
    GroupedLayout(QWidget* owner, QGridLayout* grid) : owner_(owner), grid_(grid) {}

    // The form of the group box captioned group (trailing blanks tell apart boxes of one caption).
    QFormLayout* Form(const QString& group);

private:
    QWidget* owner_;
    QGridLayout* grid_;
    std::vector<std::pair<QString, QFormLayout*>> groups_;
};
