// The reader of sheet and shared-string parts: what it hands over for the XML other writers produce,
// and what it refuses.
#include "core/catalog/xml_scan.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using orva::workbook::XmlScan;

namespace {

// Every token in order: <name> and </name> with local names, text as read, "!DTD" or "!" for a refusal.
QString transcript(const QByteArray& xml) {
    XmlScan x(xml);
    QString out;
    // The loop has no end condition of its own and leaves only by returning on Done or Error.
    // Tokens read before an error stay in the result, so a transcript also shows how far the
    // scanner got: crossing tags give "<a><b>!", the two starts and then the refusal.
    for (auto t = x.next();; t = x.next()) {
        switch (t) {
        case XmlScan::Token::Start: out += '<' + QString::fromUtf8(x.name()) + '>'; break;
        case XmlScan::Token::End: out += "</" + QString::fromUtf8(x.name()) + '>'; break;
        case XmlScan::Token::Text: out += x.text(); break;
        case XmlScan::Token::Done: return out;
        case XmlScan::Token::Error: return out + (x.refused_dtd() ? "!DTD" : "!");
        }
    }
}

}  // namespace

TEST(XmlScan, ReadsWhatWorkbookWritersProduce) {
    struct Case {
        const char* what;
        QByteArray xml;
        QString expected;
    };
    // Text is appended unescaped, so decoded markup characters look like tags in the transcript:
    // the <b> of the CDATA case is text, not a Start token. Literal \r\n and a lone \r both become
    // \n, while &#13; stays a \r because XML normalises line ends before it resolves references.
    const std::vector<Case> cases = {
        {"declaration, comment and empty elements",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- by hand --><a><b/><c></c></a>",
         "<a><b></b><c></c></a>"},
        {"prefixed names", "<x:sst xmlns:x=\"ns\"><x:si><x:t>A</x:t></x:si></x:sst>", "<sst><si><t>A</t></si></sst>"},
        {"references", "<t>&lt;&gt;&amp;&quot;&apos; &#8377;&#x20B9;</t>", "<t><>&\"' ₹₹</t>"},
        {"CDATA and text around it", "<t>a<![CDATA[<b>&amp;]]>c</t>", "<t>a<b>&amp;c</t>"},
        {"line ends as XML reads them", "<t>1\r\n2\r3&#13;</t>", "<t>1\n2\n3\r</t>"},
        {"UTF-8 text and byte order mark", "\xEF\xBB\xBF<t>Café ₹</t>", "<t>Café ₹</t>"},
        {"whitespace around the document", "  \n<a> </a>\n", "<a> </a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(transcript(c.xml), c.expected) << c.what;

    // The bytes start with a byte order mark and the declaration names UTF-16 too, so the two
    // agree. Names and text still come out as UTF-8.
    QStringEncoder to_utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16 = to_utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><t>Café</t>"));
    EXPECT_EQ(transcript(utf16), "<t>Café</t>");
}

TEST(XmlScan, AttributesAreFoundByLocalNameAndDecoded) {
    // One tag holds the accepted spellings: a prefixed name looked up without its prefix, spaces
    // around the equals sign and single quotes.
    XmlScan x("<c r=\"B7\" x:s = '3' t=\"a&amp;b\" e=\"\"/>");
    ASSERT_EQ(x.next(), XmlScan::Token::Start);
    EXPECT_EQ(x.raw_attribute("r"), "B7");
    EXPECT_EQ(x.raw_attribute("s"), "3");
    EXPECT_EQ(x.attribute("t"), "a&b");
    // An attribute with an empty value reads as "", so the flag is what tells it from a missing
    // one.
    bool found = false;
    EXPECT_EQ(x.raw_attribute("e", &found), "");
    EXPECT_TRUE(found);
    x.raw_attribute("missing", &found);
    EXPECT_FALSE(found);
    // The self-closing tag has no closing tag of its own, yet an End token follows its Start.
    EXPECT_EQ(x.next(), XmlScan::Token::End);
    EXPECT_EQ(x.next(), XmlScan::Token::Done);
}

TEST(XmlScan, RefusesDeclarationsAndDamage) {
    struct Case {
        const char* what;
        QByteArray xml;
        QString expected;
    };
    // A fault inside a tag refuses the tag before its Start is handed over, so both attribute
    // cases give "!" with no "<a>". Text is handed over before a missing end is noticed, hence
    // "<a><b>text!". Empty input is an error, not a plain Done.
    const std::vector<Case> cases = {
        {"a document type with an external entity", "<!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><t>&x;</t>", "!DTD"},
        {"a document type after the root opened", "<a><!DOCTYPE b></a>", "<a>!DTD"},
        {"an undeclared entity", "<t>&x;</t>", "<t>!"},
        {"a reference to a character XML forbids", "<t>&#0;</t>", "<t>!"},
        {"tags that cross", "<a><b></a></b>", "<a><b>!"},
        {"a document cut short", "<a><b>text", "<a><b>text!"},
        {"an unclosed attribute", "<a b=\"1></a>", "!"},
        {"an unquoted attribute", "<a b=1></a>", "!"},
        {"a second root", "<a/><b/>", "<a></a>!"},
        {"text outside the root", "<a/>x", "<a></a>!"},
        {"nothing at all", "", "!"},
        {"an encoding not read", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>\xE9</t>", "!"},
    };
    for (const Case& c : cases) EXPECT_EQ(transcript(c.xml), c.expected) << c.what;
}
