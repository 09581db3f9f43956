// The item-list JSON text, compared byte for byte: reals, string escapes and the separators.
#include "core/sales/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace orva::sales;

// Reals are written with the fewest digits that still read back to the same double, and with at
// least one decimal in plain form. Plain form covers 0.0001 up to but not including 1e16; outside
// that range an exponent of at least two digits follows.
TEST(JsonText, RealsInTheirShortestFormWithTheExponentThresholds) {
    // 0.1 + 0.2 needs 17 digits because it is a different double from 0.3. Infinity and NaN are
    // written as words, which standard JSON does not know.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {18.0, "18.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {100.0, "100.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {2.675, "2.675"},
        {-1180.5, "-1180.5"},
        {123.456, "123.456"},
        {0.0001, "0.0001"},       // the smallest in plain form
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},       // below 0.0001: exponent form
        {1.5e-07, "1.5e-07"},
        {5e-324, "5e-324"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},  // the largest whole double below 1e16
        {1e16, "1e+16"},          // from 1e16 on: exponent form
        {1234567890123456789.0, "1.2345678901234568e+18"},
        {1e100, "1e+100"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::real_text(c.value).toStdString(), c.text) << c.text;
        // Every finite text reads back to the same double.
        if (std::isfinite(c.value)) { EXPECT_EQ(json::real_text(c.value).toDouble(), c.value) << c.text; }
    }
}

TEST(JsonText, EverythingOutsidePrintableAsciiIsEscaped) {
    // The slash stays unescaped, whereas 0x7f is escaped although JSON does not require it. A null
    // string is written as an empty one.
    const struct {
        QString text;
        const char* json;
    } cases[] = {
        {"Soap 100g", R"("Soap 100g")"},
        {QString::fromUtf8("Café"), R"("Caf\u00e9")"},
        {QString::fromUtf8("₹ हिंदी"), R"("\u20b9 \u0939\u093f\u0902\u0926\u0940")"},
        {QString::fromUtf8("😀"), R"("\ud83d\ude00")"},  // a surrogate pair beyond the basic plane
        {"say \"hi\" \\ a/b", R"("say \"hi\" \\ a/b")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f), R"("\u0001\u001f\u007f")"},
        {QString(), R"("")"},
    };
    for (const auto& c : cases) {
        const QString written = json::string_text(c.text);
        EXPECT_EQ(written.toStdString(), c.json);
        // A standard reader gets the text back unchanged.
        const QJsonDocument doc = QJsonDocument::fromJson(("[" + written + "]").toUtf8());
        // The brackets are there because the text is read as a document with an array at its top.
        // The null string passes too, since Qt treats null and empty strings as equal.
        EXPECT_EQ(doc.array().at(0).toString(), c.text) << c.json;
    }
}

TEST(JsonText, MembersKeepTheirOrderWithCommaBlankAndColonBlank) {
    // The C++ type picks the form of a number: the double 2.0 keeps its decimal, the qint64 3 has
    // none. Members come out in the order given, not sorted by name.
    const json::Value items = json::Array{
        json::Object{{"product_code", "P1"},
                     {"quantity", 2.0},
                     {"multi_units", json::Array{json::Object{{"unit_name", "BOX"}, {"conversion_rate", 12.0}}}},
                     {"scheme", nullptr},
                     {"active", true},
                     {"count", qint64(3)},
                     {"a", json::Object{}},
                     {"b", json::Array{}}},
        json::Object{{"z", false}}};
    EXPECT_EQ(json::write(items).toStdString(),
              R"([{"product_code": "P1", "quantity": 2.0, "multi_units": [{"unit_name": "BOX", "conversion_rate": 12.0}], )"
              R"("scheme": null, "active": true, "count": 3, "a": {}, "b": []}, {"z": false}])");
    // Without elements there is no blank between the brackets.
    EXPECT_EQ(json::write(json::Array{}).toStdString(), "[]");
}
