/*
 * Translates between state names and codes from one static table. Two hashes are filled from that
 * table on first use, so both lookup directions and the display list agree with it. Lookups
 * compare the exact text, and an unknown name or code gives a null QString.
 */
#include "core/common/india_states.h"

#include <QHash>

namespace orva::india_states {

const std::vector<State>& states() {
    // Names and codes must each stay unique: on a duplicate key the later row would replace the
    // earlier one in the hash. Codes are text, which keeps the leading zero of "01".
    static const std::vector<State> table = {
        {"Jammu & Kashmir", "01"}, {"Himachal Pradesh", "02"}, {"Punjab", "03"}, {"Chandigarh", "04"},
        {"Uttarakhand", "05"}, {"Haryana", "06"}, {"Delhi", "07"}, {"Rajasthan", "08"},
        {"Uttar Pradesh", "09"}, {"Bihar", "10"}, {"Sikkim", "11"}, {"Arunachal Pradesh", "12"},
        {"Nagaland", "13"}, {"Manipur", "14"}, {"Mizoram", "15"}, {"Tripura", "16"},
        {"Meghalaya", "17"}, {"Assam", "18"}, {"West Bengal", "19"}, {"Jharkhand", "20"},
        {"Odisha", "21"}, {"Chhattisgarh", "22"}, {"Madhya Pradesh", "23"}, {"Gujarat", "24"},
        {"Dadra & Nagar Haveli and Daman & Diu", "26"}, {"Maharashtra", "27"}, {"Andhra Pradesh (New)", "28"},
        {"Karnataka", "29"}, {"Goa", "30"}, {"Lakshadweep", "31"}, {"Kerala", "32"},
        {"Tamil Nadu", "33"}, {"Puducherry", "34"}, {"Andaman & Nicobar Islands", "35"},
        {"Telangana", "36"}, {"Andhra Pradesh (Residual)", "37"}, {"Ladakh", "38"},
        {"Other Territory", "97"},
    };
    return table;
}

namespace {
const QHash<QString, QString>& by_name() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const auto& s : states()) m.insert(s.name, s.code);
        return m;
    }();
    return map;
}
const QHash<QString, QString>& by_code() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const auto& s : states()) m.insert(s.code, s.name);
        return m;
    }();
    return map;
}
}  // namespace

QString state_code_for(const QString& state_name) { return by_name().value(state_name); }
QString state_name_for(const QString& code) { return by_code().value(code); }

QStringList display_items() {
    QStringList items;
    for (const auto& s : states()) items << s.code + QStringLiteral(" - ") + s.name;
    return items;
}

std::pair<QString, QString> parse_display(const QString& display_str) {
    // The first separator decides. In "18 - Assam" it sits at 2, so the code is the left two
    // characters and the name starts at 5.
    const int at = display_str.indexOf(QStringLiteral(" - "));
    if (at < 0) return {display_str, QString()};
    return {display_str.mid(at + 3).trimmed(), display_str.left(at).trimmed()};
}

}  // namespace orva::india_states
