// A pull reader for the large, plain XML parts of a workbook (sheets, shared strings): elements,
// attributes and text with the predefined and numeric character references, comments, processing
// instructions and CDATA. It checks that tags nest and close, refuses any document type declaration
// (so no entity is ever declared, expanded or fetched), and reads UTF-8, or UTF-16 marked by its byte
// order mark. It costs a fraction of a general XML reader on sheets of a hundred thousand cells.
// A part may be scanned whole from memory, or streamed from a source through a window of a few
// megabytes, so that a large sheet is never held whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orva::workbook {

class XmlScan {
public:
    enum class Token { Start, End, Text, Done, Error };

    explicit XmlScan(const QByteArray& xml);
    // Fills `buffer` with up to `room` further bytes of the part: how many, 0 at its end, -1 when the
    // part cannot be read (the scan stops with an Error).
    using Source = std::function<qint64(char* buffer, qint64 room)>;
    explicit XmlScan(Source source);
    // In a streamed part, a token (a tag, a run of text, a comment) longer than this is refused.
    static constexpr qint64 LONGEST_TOKEN = 4 << 20;

    // The next token. An empty element gives a Start and then its End; text between tags comes as one
    // or more Text tokens (character data and CDATA sections apart). After Done or Error, the same.
    Token next();

    // The element's name without its namespace prefix, for Start and End.
    std::string_view name() const { return local_; }
    // The attribute of that local name on the last Start, undecoded; `found` tells an empty value
    // from a missing attribute.
    std::string_view raw_attribute(std::string_view local, bool* found = nullptr) const;
    // The same, references decoded.
    QString attribute(std::string_view local) const;
    // The Text token's characters, references decoded and line ends as XML reads them.
    const QString& text() const { return text_; }
    // Why the scan stopped with Error.
    const QString& error() const { return error_; }
    // True when the error was a document type declaration.
    bool refused_dtd() const { return dtd_; }

    // Decodes character references (and, with `line_ends`, turns CR LF and lone CR into LF) in one run
    // of UTF-8; false on a malformed or unknown reference.
    static bool decode(std::string_view raw, bool line_ends, QString* out);

private:
    Token fail(const QString& why);
    bool starts(std::string_view s) const;
    bool skip_past(std::string_view end);
    Token start_tag();
    Token end_tag();
    void start_reading();
    // Streamed: moves what is left to the front of the window and reads on, while less than the
    // longest token is left. Called only between tokens, as the views point into the window.
    void refill();

    QByteArray own_;  // the part or its window (UTF-8; a UTF-16 part is read whole and converted)
    Source source_;
    bool source_done_ = true;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::string_view local_;
    std::string_view qualified_;
    struct Attr {
        std::string_view qualified;
        std::string_view local;
        std::string_view value;
    };
    std::vector<Attr> attrs_;
    std::vector<std::string> open_;  // qualified names of the open elements
    bool pending_end_ = false;       // an empty element's End is due
    bool seen_root_ = false;
    bool done_ = false;
    bool dtd_ = false;
    QString text_;
    QString error_;
};

}  // namespace orva::workbook
