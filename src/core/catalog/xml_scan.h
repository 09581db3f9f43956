// A pull reader for the large, plain XML parts of a workbook (sheets, shared strings): elements,
// attributes and text with the predefined and numeric character references, comments, processing
// instructions and CDATA. It checks that tags nest and close, refuses any document type declaration
// (so no entity is ever declared, expanded or fetched), and reads UTF-8, or UTF-16 marked by its byte
// order mark. It costs a fraction of a general XML reader on sheets of a hundred thousand cells.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace orva::workbook {

class XmlScan {
public:
    enum class Token { Start, End, Text, Done, Error };

    explicit XmlScan(const QByteArray& xml);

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

    QByteArray own_;  // the part (converted to UTF-8 when it came in UTF-16); the views point into it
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
    std::vector<std::string_view> open_;  // qualified names of the open elements
    bool pending_end_ = false;       // an empty element's End is due
    bool seen_root_ = false;
    bool done_ = false;
    bool dtd_ = false;
    QString text_;
    QString error_;
};

}  // namespace orva::workbook
