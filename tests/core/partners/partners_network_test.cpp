// The partners network's safe forms of remote contact data: which web addresses and mail links open,
// how a logo decodes (and when it is not decoded at all), the own profile left out and the search.
#include "core/partners/partners_network.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace orva;

namespace {

TEST(PartnersNetwork, OnlyWebAddressesWithAHostOpen) {
    struct Case {
        QString website;
        QString opens;  // empty: nothing opens
    };
    const Case cases[] = {
        {"https://acme.example/shop", "https://acme.example/shop"},
        {"http://acme.example", "http://acme.example"},
        {"acme.example", "https://acme.example"},
        {"shop.example:8080/deals", "https://shop.example:8080/deals"},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.example", ""},
        {"file:///etc/passwd", ""},
        {"httpfoo", ""},
        {"http://", ""},
        {"https://bank.example@evil.example", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto url = partners::website_url(c.website);
        // A missing URL is turned into an empty string, so one comparison covers both opening and
        // refusing. The fully encoded form compares the exact text of the link.
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(), c.opens) << c.website.toStdString();
    }
}

TEST(PartnersNetwork, MailLinksOnlyForValidAddresses) {
    struct Case {
        QString email;
        QString opens;
    };
    // Blanks and line ends around the address are stripped before the check, while the same
    // characters inside it refuse the whole address. The ? and & cases matter because a mailto
    // link may carry header fields after the address, so such text could add a subject or further
    // recipients.
    const Case cases[] = {
        {"sales@acme.example", "mailto:sales@acme.example"},
        {"  sales.team+in@acme.co.in ", "mailto:sales.team+in@acme.co.in"},
        {"sales@acme", ""},
        {"a@b.example?subject=hi", ""},
        {"x@y.example&cc=z@w.example", ""},
        {"a b@c.example", ""},
        {"@acme.example", ""},
        {"a..b@acme.example", ""},
        {"a@b.example\nBcc: c@d.example", ""},
        {"a@b.example\n", "mailto:a@b.example"},  // stripped
        {"a&cc=b@c.example", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto url = partners::mail_url(c.email);
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(), c.opens) << c.email.toStdString();
    }
}

// Encodes a real PNG in memory, so that the logo cases run through the image decoder. The byte
// array is declared before the buffer that writes into it and so outlives it.
QString png_base64(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

TEST(PartnersNetwork, LogosDecodeWithinTheirCaps) {
    // The sides differ, so a decoder that swapped width and height would fail the size check.
    const QString small = png_base64(8, 4);
    struct Case {
        QString text;
        partners::LogoState state;
    };
    // The last two cases each break one cap. Text of twice MAX_LOGO_BYTES decodes to about one and
    // a half times that number, so it is too long by either measure. The last picture is a valid
    // PNG of few bytes, but one pixel too wide. Both give None like the empty text, not
    // NotAnImage.
    const Case cases[] = {
        {"data:image/png;base64," + small, partners::LogoState::Image},
        {small, partners::LogoState::Image},
        {small.left(10) + "\n" + small.mid(10), partners::LogoState::Image},  // skipped outside the alphabet
        {"data:text/plain;base64,aGVsbG8=", partners::LogoState::NotAnImage},
        {"", partners::LogoState::None},
        {"data:image/png;base64," + QString(partners::MAX_LOGO_BYTES * 2, 'A'), partners::LogoState::None},
        {png_base64(partners::MAX_LOGO_SIDE + 1, 2), partners::LogoState::None},
    };
    for (const Case& c : cases) {
        const auto logo = partners::decode_logo(c.text);
        EXPECT_EQ(int(logo.state), int(c.state)) << c.text.left(40).toStdString();
        if (c.state == partners::LogoState::Image) { EXPECT_EQ(logo.image.size(), QSize(8, 4)); }
    }
}

TEST(PartnersNetwork, TheOwnProfileIsLeftOutAndTheSearchReadsItsFields) {
    const QList<QVariantMap> profiles = {
        {{"company_code", "1111111"}, {"company_name", "Own Co"}},
        {{"company_code", "2222222"}, {"company_name", "Acme Foods"}, {"city", "Pune"}, {"phone", "020-555"}},
        {{"company_code", "3333333"}, {"company_name", "Bharat Oil"}, {"email", "Sales@Bharat.example"}, {"mobile", "98450"}},
    };
    EXPECT_EQ(partners::without_own(profiles, "1111111").size(), 2);
    // An empty own code matches no profile, so all three stay.
    EXPECT_EQ(partners::without_own(profiles, "").size(), 3);
    auto names = [&](const QString& text) {
        QStringList out;
        for (const auto& p : partners::filter_partners(profiles, text)) out << p.value("company_name").toString();
        return out;
    };
    // Blanks around the search text are ignored. The cases below show that letter case does not
    // count on either side and that part of a field is enough.
    EXPECT_EQ(names(" 3333333 "), QStringList{"Bharat Oil"});
    EXPECT_EQ(names("PUNE"), QStringList{"Acme Foods"});
    EXPECT_EQ(names("sales@bharat"), QStringList{"Bharat Oil"});
    EXPECT_EQ(names("98450"), QStringList{"Bharat Oil"});
    EXPECT_TRUE(names("020-555").isEmpty());  // the landline is not searched
    EXPECT_EQ(partners::partner_location(profiles[1]), "Pune");
    EXPECT_EQ(partners::partner_location(profiles[0]), "—");
}

}  // namespace
