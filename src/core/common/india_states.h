// Indian states and union territories with their two-digit GST state codes.
#pragma once
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orva::india_states {

struct State {
    QString name;
    QString code;
};

const std::vector<State>& states();
QString state_code_for(const QString& state_name);
QString state_name_for(const QString& code);
// "18 - Assam" for every state, in table order.
QStringList display_items();
// Splits "18 - Assam" into (name, code); a text without " - " gives (text, "").
std::pair<QString, QString> parse_display(const QString& display_str);

}  // namespace orva::india_states

namespace orva {
using india_states::state_code_for;
}
