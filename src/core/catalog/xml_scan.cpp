/*
 * Turns XML bytes into tokens by moving one pointer, p_, through the buffer own_ up to end_. Both
 * constructors fill own_, then let start_reading() deal with a byte order mark and set the
 * pointers. From there next() tops up the window, passes over what gives no token, and hands tags
 * to start_tag() and end_tag(), which check nesting against open_. Names and attributes are views
 * into own_, so in a streamed scan they must be used or copied before next() is called again.
 */
#include "core/catalog/xml_scan.h"

#include <QStringDecoder>
#include <cstring>

namespace orva::workbook {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Looser than XML's own name rule: whatever is not a delimiter counts, including the bytes of
// non-ASCII letters and the colon, so a prefix stays part of the qualified name.
bool is_name_char(char c) {
    return !is_space(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'' && c != '\0';
}

std::string_view local_of(std::string_view qualified) {
    const size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Plain ASCII takes the cheaper Latin-1 path. Callers cut runs only at ASCII characters, so a
// multi-byte sequence is not split between two calls.
void append_utf8(std::string_view raw, QString* out) {
    if (raw.empty()) return;
    bool ascii = true;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) *out += QLatin1StringView(raw.data(), qsizetype(raw.size()));
    else *out += QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

}  // namespace

XmlScan::XmlScan(const QByteArray& xml) : own_(xml) { start_reading(); }

// The first refill() runs while end_ is still null, which tells it that there is nothing to keep.
// It has to come before the test below, which needs the first bytes.
XmlScan::XmlScan(Source source) : source_(std::move(source)), source_done_(false) {
    refill();
    const auto* b = reinterpret_cast<const unsigned char*>(own_.constData());
    if (own_.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        // Rare enough to be read whole.
        char buf[65536];
        qint64 got = 0;
        while (!source_done_ && (got = source_(buf, sizeof buf)) > 0) own_.append(buf, qsizetype(got));
        if (got < 0) error_ = QStringLiteral("The part cannot be read.");
        // With the source marked as finished, refill() does nothing from here on. That matters
        // because start_reading() converts own_ to UTF-8 once, and raw UTF-16 bytes appended later
        // would not fit.
        source_done_ = true;
    }
    start_reading();
    if (!error_.isEmpty()) done_ = true;
}

// Afterwards either the source is finished or at least LONGEST_TOKEN bytes lie ahead of p_, so a
// token within the limit is there in full. With 1 MiB left of the 8 MiB window, that 1 MiB moves
// to the front and up to 7 MiB are read behind it.
void XmlScan::refill() {
    // Also the way out for a part held in memory, which has no source_ to call.
    if (source_done_) return;
    const qint64 left = end_ ? qint64(end_ - p_) : 0;
    if (end_ && left >= LONGEST_TOKEN) return;
    if (end_) {
        const qsizetype from = qsizetype(p_ - own_.constData());
        own_.remove(0, from);
    }
    const qint64 window = 2 * LONGEST_TOKEN;
    const qsizetype kept = own_.size();
    own_.resize(qsizetype(window));
    qsizetype filled = kept;
    // A source may return fewer bytes than asked for, so only 0 or a negative count ends the
    // reading early.
    while (filled < window) {
        const qint64 got = source_(own_.data() + filled, window - filled);
        if (got < 0) {
            error_ = QStringLiteral("The part cannot be read.");
            source_done_ = true;
            break;
        }
        if (got == 0) {
            source_done_ = true;
            break;
        }
        filled += qsizetype(got);
    }
    own_.resize(filled);
    // Removing and resizing may have moved the bytes, so both pointers are taken afresh; views
    // handed out earlier no longer hold.
    p_ = own_.constData();
    end_ = p_ + own_.size();
}

void XmlScan::start_reading() {
    const auto* b = reinterpret_cast<const unsigned char*>(own_.constData());
    const qsizetype n = own_.size();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        QStringDecoder from(b[0] == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = from(QByteArrayView(own_.constData() + 2, own_.size() - 2));
        own_ = text.toUtf8();
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        own_ = own_.mid(3);
    }
    // Set last, because either branch above replaces own_ and would leave earlier pointers
    // dangling.
    p_ = own_.constData();
    end_ = p_ + own_.size();
}

// The first reason is kept. With done_ set, later calls of next() answer Error without touching
// the input.
XmlScan::Token XmlScan::fail(const QString& why) {
    if (error_.isEmpty()) error_ = why;
    done_ = true;
    return Token::Error;
}

bool XmlScan::starts(std::string_view s) const {
    return size_t(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
}

// Leaves p_ just behind the terminator, or unmoved when it is not in the window; the callers turn
// that into an error.
bool XmlScan::skip_past(std::string_view end) {
    const std::string_view rest(p_, size_t(end_ - p_));
    const size_t at = rest.find(end);
    if (at == std::string_view::npos) return false;
    p_ += at + end.size();
    return true;
}

// Prefixes are ignored, so if two attributes share a local name, the first in the tag is returned.
std::string_view XmlScan::raw_attribute(std::string_view local, bool* found) const {
    for (const Attr& a : attrs_) {
        if (a.local == local) {
            if (found) *found = true;
            return a.value;
        }
    }
    if (found) *found = false;
    return {};
}

QString XmlScan::attribute(std::string_view local) const {
    QString out;
    decode(raw_attribute(local), false, &out);
    return out;
}

// Plain stretches are copied in one go: `from` marks the start of what is not yet copied, and each
// reference or line end flushes up to itself. On false, `out` holds only what was decoded before
// the bad reference.
bool XmlScan::decode(std::string_view raw, bool line_ends, QString* out) {
    out->clear();
    size_t from = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            append_utf8(raw.substr(from, i - from), out);
            const size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos) return false;
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "lt") *out += u'<';
            else if (ref == "gt") *out += u'>';
            else if (ref == "amp") *out += u'&';
            else if (ref == "quot") *out += u'"';
            else if (ref == "apos") *out += u'\'';
            else if (ref.size() >= 2 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                // Eight digits, hexadecimal or decimal, fit in 32 bits, so the sum below cannot
                // wrap round into an allowed character. For "&#x41;" the digits are "41", giving 4
                // * 16 + 1 = 65, the letter A.
                if (digits.empty() || digits.size() > 8) return false;
                char32_t code = 0;
                for (char d : digits) {
                    int v = -1;
                    if (d >= '0' && d <= '9') v = d - '0';
                    else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                    if (v < 0) return false;
                    code = code * (hex ? 16 : 10) + char32_t(v);
                }
                // Only the characters XML allows.
                const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                                     (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
                if (!allowed) return false;
                *out += QString::fromUcs4(&code, 1);
            } else {
                return false;  // no entity is declared in these parts
            }
            i = semi;
            from = semi + 1;
        } else if (c == '\r' && line_ends) {
            append_utf8(raw.substr(from, i - from), out);
            *out += u'\n';
            // The LF of a CR LF pair is stepped over, as its line end is already written: "a\r\nb"
            // becomes "a\nb".
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            from = i + 1;
        }
    }
    append_utf8(raw.substr(from), out);
    return true;
}

XmlScan::Token XmlScan::next() {
    // Comes before any refill, because the End of an empty element reuses the name its Start left
    // in local_, a view that moving the window would break.
    if (pending_end_) {
        pending_end_ = false;
        return Token::End;
    }
    if (done_) return error_.isEmpty() ? Token::Done : Token::Error;
    // Items passed over (declarations, comments, blanks) give no token: the window may move on
    // before each.
    for (refill(); p_ < end_; refill()) {
        if (!error_.isEmpty()) return fail(error_);
        if (*p_ != '<') {
            const char* lt = static_cast<const char*>(std::memchr(p_, '<', size_t(end_ - p_)));
            // More input is still to come, yet the window holds no "<", so this run is over the
            // limit and cannot be returned whole.
            if (!lt && !source_done_) return fail(QStringLiteral("A run of text longer than a part may hold in one piece."));
            const char* stop = lt ? lt : end_;
            const std::string_view raw(p_, size_t(stop - p_));
            p_ = stop;
            if (open_.empty()) {
                for (char c : raw)
                    if (!is_space(c)) return fail(QStringLiteral("Text outside the document element."));
                continue;
            }
            // The search for a single ">" is a cheap filter that spares most text the search for
            // the full sequence.
            if (raw.find('>') != std::string_view::npos && raw.find("]]>") != std::string_view::npos)
                return fail(QStringLiteral("\"]]>\" in text."));
            if (!decode(raw, true, &text_)) return fail(QStringLiteral("A malformed or undeclared reference in text."));
            return Token::Text;
        }
        if (starts("<?")) {
            const char* begin = p_;
            if (!skip_past("?>")) return fail(QStringLiteral("An unclosed processing instruction."));
            // The declaration may name the part's encoding: only the ones read here are accepted.
            const std::string_view pi(begin, size_t(p_ - begin));
            if (pi.substr(0, 6) == "<?xml " && pi.find("encoding") != std::string_view::npos) {
                const size_t at = pi.find("encoding");
                const size_t q = pi.find_first_of("\"'", at);
                const size_t e = q == std::string_view::npos ? q : pi.find(pi[q], q + 1);
                if (e == std::string_view::npos) return fail(QStringLiteral("A malformed XML declaration."));
                // "utf-16" passes because a part converted by start_reading() still carries its
                // old declaration.
                const QString name = QString::fromLatin1(pi.substr(q + 1, e - q - 1)).toLower();
                if (name != u"utf-8" && name != u"utf8" && name != u"utf-16")
                    return fail(QStringLiteral("The part is encoded in %1, which is not read.").arg(name));
            }
            continue;
        }
        if (starts("<!--")) {
            if (!skip_past("-->")) return fail(QStringLiteral("An unclosed comment."));
            continue;
        }
        if (starts("<![CDATA[")) {
            if (open_.empty()) return fail(QStringLiteral("A CDATA section outside the document element."));
            p_ += 9;
            const char* begin = p_;
            if (!skip_past("]]>")) return fail(QStringLiteral("An unclosed CDATA section."));
            text_.clear();
            // The 3 is the length of "]]>", which p_ has already passed. References stay as
            // written, since CDATA is not decoded.
            append_utf8(std::string_view(begin, size_t(p_ - 3 - begin)), &text_);
            return Token::Text;
        }
        // Must follow the tests for comments and CDATA, which begin with the same two characters
        // and would otherwise be refused here.
        if (starts("<!")) {
            dtd_ = true;
            return fail(QStringLiteral("A document type declaration."));
        }
        if (starts("</")) return end_tag();
        return start_tag();
    }
    // Reached when the bytes run out. A read error is reported first, as it would otherwise look
    // like a document cut short.
    if (!error_.isEmpty()) return fail(error_);
    if (!open_.empty()) return fail(QStringLiteral("Premature end of document."));
    if (!seen_root_) return fail(QStringLiteral("The document holds no element."));
    done_ = true;
    return Token::Done;
}

XmlScan::Token XmlScan::start_tag() {
    if (seen_root_ && open_.empty()) return fail(QStringLiteral("Extra content at the end of the document."));
    ++p_;
    const char* n = p_;
    while (p_ < end_ && is_name_char(*p_)) ++p_;
    if (p_ == n) return fail(QStringLiteral("A tag without a name."));
    qualified_ = std::string_view(n, size_t(p_ - n));
    local_ = local_of(qualified_);
    attrs_.clear();
    while (true) {
        while (p_ < end_ && is_space(*p_)) ++p_;
        if (p_ >= end_) return fail(QStringLiteral("An unclosed tag."));
        if (*p_ == '>') {
            ++p_;
            // Stored as a string of its own, because the element may stay open long after the
            // window has moved past its tag.
            open_.emplace_back(qualified_);
            break;
        }
        if (*p_ == '/') {
            if (p_ + 1 >= end_ || p_[1] != '>') return fail(QStringLiteral("A malformed tag."));
            p_ += 2;
            // An empty element is not put on open_, so its End needs no match there. If it is the
            // root, open_ stays empty and any further element is refused.
            pending_end_ = true;
            break;
        }
        const char* an = p_;
        while (p_ < end_ && is_name_char(*p_)) ++p_;
        if (p_ == an) return fail(QStringLiteral("A malformed attribute."));
        const std::string_view attr_name(an, size_t(p_ - an));
        while (p_ < end_ && is_space(*p_)) ++p_;
        if (p_ >= end_ || *p_ != '=') return fail(QStringLiteral("An attribute without a value."));
        ++p_;
        while (p_ < end_ && is_space(*p_)) ++p_;
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) return fail(QStringLiteral("An unquoted attribute value."));
        const char quote = *p_++;
        const char* v = p_;
        const char* close = static_cast<const char*>(std::memchr(p_, quote, size_t(end_ - p_)));
        if (!close) return fail(QStringLiteral("An unclosed attribute value."));
        const std::string_view value(v, size_t(close - v));
        if (value.find('<') != std::string_view::npos) return fail(QStringLiteral("\"<\" in an attribute value."));
        p_ = close + 1;
        // Compares qualified names, so a:id and b:id may stand in one tag. The scan is linear,
        // which suits tags with few attributes.
        for (const Attr& a : attrs_)
            if (a.qualified == attr_name) return fail(QStringLiteral("A repeated attribute."));
        attrs_.push_back({attr_name, local_of(attr_name), value});
    }
    seen_root_ = true;
    return Token::Start;
}

XmlScan::Token XmlScan::end_tag() {
    p_ += 2;
    const char* n = p_;
    while (p_ < end_ && is_name_char(*p_)) ++p_;
    const std::string_view qualified(n, size_t(p_ - n));
    while (p_ < end_ && is_space(*p_)) ++p_;
    if (p_ >= end_ || *p_ != '>') return fail(QStringLiteral("A malformed closing tag."));
    ++p_;
    // Compared with the prefix included: </b:row> does not close <a:row>, though both have the
    // local name row.
    if (open_.empty() || open_.back() != qualified) return fail(QStringLiteral("Opening and ending tag mismatch."));
    open_.pop_back();
    qualified_ = qualified;
    local_ = local_of(qualified);
    return Token::End;
}

}  // namespace orva::workbook
