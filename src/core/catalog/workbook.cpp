/*
 * Writes .xlsx workbooks through libxlsxwriter and reads .xlsx and .xls files back, either as a
 * whole book with styles or as the plain rows of the active sheet. A Writer needs a sheet before
 * its cells, collects them in a temporary file, and close() moves that file to its final name if
 * no error was noted. Reading an .xlsx goes from Zip, which bounds the unpacked bytes, to
 * open_package for the shared parts, then to read_sheet, which streams cells into a callback. That
 * callback fills a Sheet in load_sheet or builds rows in scan_active_sheet. An .xls takes its
 * cells from libfreexl, and its active tab and formula results from the workbook stream. Readers
 * report failure by their return value plus an error text, and a row sink may already have
 * received rows by then.
 */
#include "core/catalog/workbook.h"

#include "core/catalog/xls_stream.h"
#include "core/catalog/xml_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <cmath>
#include <freexl.h>
#include <unzip.h>
#include <xlsxwriter.h>

namespace orva::workbook {

// ---------------------------------------------------------------- writing

struct Writer::Impl {
    QString path;
    // Lies in the target's own directory, so the final rename stays on one volume.
    QString temp_path;
    QByteArray temp_name;  // must outlive the lxw workbook
    // Null once the book is closed or when it could not be created. The destructor relies on this
    // to tell whether an unfinished file has to be thrown away.
    lxw_workbook* book = nullptr;
    // The sheet added last, which takes the following writes. While it is null the write calls do
    // nothing.
    lxw_worksheet* sheet = nullptr;
    // A style's handle is its position here. Entries are only appended, so a handle stays good for
    // the life of the writer.
    std::vector<std::pair<Style, lxw_format*>> styles;
    // The first failure is kept and later ones are dropped. One failed cell is enough for close()
    // to refuse the whole file.
    QString first_error;

    // A handle outside the list, such as -1 for no style, gives null, which libxlsxwriter takes as
    // its default format.
    lxw_format* format(int handle) const {
        return handle >= 0 && handle < int(styles.size()) ? styles[size_t(handle)].second : nullptr;
    }
    void note(lxw_error err) {
        if (err != LXW_NO_ERROR && first_error.isEmpty()) first_error = QString::fromUtf8(lxw_strerror(err));
    }
};

// Takes six hex digits without a leading mark: "2E4057" becomes 0x2E4057. Text that is not hex
// gives 0.
static lxw_color_t color_of(const QString& hex) { return lxw_color_t(hex.toUInt(nullptr, 16)); }

Writer::Writer(const QString& path, bool rows_in_order) : d(std::make_unique<Impl>()) {
    d->path = path;
    const QFileInfo fi(path);
    // The random number is padded to eight hex digits, so a target list.xlsx gets a name like
    // .list.xlsx.0012ab34.part and two writers of one target do not share a temporary file.
    d->temp_path = fi.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                                 .arg(fi.fileName())
                                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
    d->temp_name = QFile::encodeName(d->temp_path);
    lxw_workbook_options options{};
    // In constant memory mode libxlsxwriter writes a row out as soon as a later one begins, so
    // cells can no longer go to an earlier row. With rows_in_order the caller promises to write
    // from top to bottom.
    options.constant_memory = rows_in_order ? LXW_TRUE : LXW_FALSE;
    d->book = workbook_new_opt(d->temp_name.constData(), &options);
    if (!d->book) d->first_error = QStringLiteral("The workbook could not be created.");
}

Writer::~Writer() {
    if (d->book) {
        // Not closed: throw the half-built file away.
        workbook_close(d->book);
        // Closing both writes the file and frees the book, so the removal has to come after it.
        QFile::remove(d->temp_path);
    }
}

// Directs the following writes to the new sheet. libxlsxwriter refuses a name that is too long,
// already used or holds characters such as a colon or slash; the sheet is then null, writes are
// skipped and close() fails with the error noted here.
bool Writer::add_sheet(const QString& name) {
    if (!d->book) return false;
    const QByteArray utf8 = name.toUtf8();
    d->sheet = workbook_add_worksheet(d->book, utf8.constData());
    if (!d->sheet && d->first_error.isEmpty()) d->first_error = QStringLiteral("Invalid sheet name: %1").arg(name);
    return d->sheet != nullptr;
}

// Looks for an equal style first, so asking for the same look again returns the earlier handle
// instead of adding another format to the file. Returns -1 when there is no book to add a format
// to.
int Writer::style(const Style& s) {
    for (size_t i = 0; i < d->styles.size(); ++i)
        if (d->styles[i].first == s) return int(i);
    if (!d->book) return -1;
    lxw_format* f = workbook_add_format(d->book);
    if (s.bold) format_set_bold(f);
    // A size of 0 leaves the library's default size in place.
    if (s.font_size > 0) format_set_font_size(f, s.font_size);
    if (!s.font_color.isEmpty()) format_set_font_color(f, color_of(s.font_color));
    if (!s.fill_color.isEmpty()) {
        // With a solid pattern libxlsxwriter shows the background colour as the fill, so both the
        // pattern and that colour are set.
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, color_of(s.fill_color));
    }
    // A cell has one horizontal alignment: center wins over right, and right over left, when
    // several flags are set.
    if (s.center) format_set_align(f, LXW_ALIGN_CENTER);
    else if (s.right) format_set_align(f, LXW_ALIGN_RIGHT);
    else if (s.left) format_set_align(f, LXW_ALIGN_LEFT);
    if (s.italic) format_set_italic(f);
    if (!s.font_name.isEmpty()) {
        const QByteArray fn = s.font_name.toUtf8();
        format_set_font_name(f, fn.constData());
    }
    // The library keeps vertical alignment apart from horizontal, so this second call does not
    // undo the one above.
    if (s.vcenter) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.border) {
        format_set_border(f, LXW_BORDER_THIN);
        if (!s.border_color.isEmpty()) format_set_border_color(f, color_of(s.border_color));
    }
    if (!s.number_format.isEmpty()) {
        const QByteArray nf = s.number_format.toUtf8();
        format_set_num_format(f, nf.constData());  // copied by the library
    }
    d->styles.emplace_back(s, f);
    return int(d->styles.size()) - 1;
}

void Writer::write_text(int row, int col, const QString& text, int style) {
    if (!d->sheet) return;
    // An empty text still has to show its fill and border, so it becomes a blank cell; without a
    // style nothing is written.
    if (text.isEmpty()) return write_blank(row, col, style);
    const QByteArray utf8 = text.toUtf8();
    d->note(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), d->format(style)));
}

void Writer::write_number(int row, int col, double value, int style) {
    if (!d->sheet) return;
    d->note(worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(col), value, d->format(style)));
}

void Writer::write_blank(int row, int col, int style) {
    if (!d->sheet) return;
    // A blank without a style is no cell at all.
    if (style < 0) return;
    d->note(worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(col), d->format(style)));
}

// The range must span at least two columns. libxlsxwriter refuses to merge a single cell, and that
// error, once noted, makes close() fail.
void Writer::merge_text(int row, int first_col, int last_col, const QString& text, int style) {
    if (!d->sheet) return;
    const QByteArray utf8 = text.toUtf8();
    d->note(worksheet_merge_range(d->sheet, lxw_row_t(row), lxw_col_t(first_col), lxw_row_t(row), lxw_col_t(last_col),
                                  utf8.constData(), d->format(style)));
}

// The height is in points. The null format leaves the row without a default look, so the cells
// keep their own styles.
void Writer::set_row_height(int row, double height) {
    if (d->sheet) d->note(worksheet_set_row(d->sheet, lxw_row_t(row), height, nullptr));
}

// The width is in characters of the default font, as Excel shows it, not in points like a row
// height.
void Writer::set_column_width(int col, double width) {
    if (d->sheet) d->note(worksheet_set_column(d->sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr));
}

// Keeps the rows above `row` and the columns left of `col` in view: (1, 0) holds the first row
// while the rest scrolls.
void Writer::freeze_panes(int row, int col) {
    if (d->sheet) worksheet_freeze_panes(d->sheet, lxw_row_t(row), lxw_col_t(col));
}

// Finishes the book and puts it in place of the target. The target is touched only after the
// temporary file was written without error; a failure before that leaves the old file as it was
// and removes the temporary one.
bool Writer::close(QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        QFile::remove(d->temp_path);
        return false;
    };
    if (!d->book) return fail(d->first_error);
    const lxw_error err = workbook_close(d->book);
    // The library has freed the book whether or not closing succeeded, so the pointer is dropped
    // before any return; otherwise the destructor would close it a second time.
    d->book = nullptr;
    // A cell that failed earlier counts even when the file itself was written, since the workbook
    // would lack that cell.
    if (!d->first_error.isEmpty()) return fail(d->first_error);
    if (err != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(err)));
    // QFile::rename does not overwrite, so an existing target has to go first. Where that is
    // refused, for instance because another program holds the file open, the old file stays.
    if (QFile::exists(d->path) && !QFile::remove(d->path))
        return fail(QStringLiteral("The file %1 cannot be replaced.").arg(d->path));
    if (!QFile::rename(d->temp_path, d->path))
        return fail(QStringLiteral("The file %1 cannot be written.").arg(d->path));
    return true;
}

// ---------------------------------------------------------------- reading

namespace {

// Counts in units of 1048576 bytes with up to six significant digits: 536870912 gives "512" and
// 1572864 gives "1.5".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / double(1 << 20), 'g', 6); }

}  // namespace

QString part_too_large(const QString& part, qint64 bound) {
    return QStringLiteral("The workbook's part %1 unpacks to more than %2 MB, the most one part may hold, and is not read.")
        .arg(part, megabytes(bound));
}

QString file_too_large(qint64 bound) {
    return QStringLiteral("The workbook unpacks to more than %1 MB in all, the most a whole file may hold, and is not read.")
        .arg(megabytes(bound));
}

// Gives the refusal for the first bound passed, in the order rows, columns, cells, or an empty
// text when the sheet fits. A count equal to its bound still fits, so callers pass counts and not
// zero-based positions.
QString beyond_limits(const QString& sheet, qint64 rows, qint64 cols, qint64 cells, const Limits& limits) {
    if (rows > limits.max_rows)
        return QStringLiteral("The sheet %1 holds more than %2 rows, the most a sheet may hold, and is not read.")
            .arg(sheet)
            .arg(limits.max_rows);
    if (cols > limits.max_cols)
        return QStringLiteral("The sheet %1 holds more than %2 columns, the most a sheet may hold, and is not read.")
            .arg(sheet)
            .arg(limits.max_cols);
    if (cells > limits.max_cells)
        return QStringLiteral("The sheet %1 holds more than %2 cells, the most a sheet may hold, and is not read.")
            .arg(sheet)
            .arg(limits.max_cells);
    return {};
}

namespace {

// One opened package, whose entries are unpacked under a bound per part and one for the file as a
// whole. minizip has a single current entry, so entry() must not be called while a stream is open.
class Zip {
public:
    // A file that cannot be opened as a zip leaves the handle null, which ok() reports and
    // open_package checks before it asks for parts.
    explicit Zip(const QString& path, const Limits& limits = {}) : limits_(limits) {
        const QByteArray name = QFile::encodeName(path);
        handle_ = unzOpen64(name.constData());
    }
    ~Zip() {
        // A scan that stopped early, for instance at a sheet limit, leaves its entry open, and it
        // has to be closed before the package.
        if (streaming_) unzCloseCurrentFile(handle_);
        if (handle_) unzClose(handle_);
    }
    bool ok() const { return handle_ != nullptr; }
    // Why the last entry() gave nothing although the entry is there (damaged, too large); empty when
    // the entry is missing.
    const QString& error() const { return error_; }
    // An entry's bytes, unpacked. The sizes the file claims are not trusted: reading stops at the
    // bounds whatever the header says.
    std::optional<QByteArray> entry(const QString& name) {
        // Cleared at each call, because callers tell a missing entry from a broken one by whether
        // this text is empty afterwards.
        error_.clear();
        const QByteArray n = name.toUtf8();
        // The 0 asks minizip for the platform's own rule on case, the 2 further down for a match
        // that ignores it. The exact name is tried first so that it wins where two entries differ
        // only in case.
        if (unzLocateFile(handle_, n.constData(), 0) != UNZ_OK) {
            // Some writers store names with a leading slash or in another case.
            if (unzLocateFile(handle_, n.constData(), 2) != UNZ_OK) return std::nullopt;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return damaged(name);
        // The smaller of the part's bound and what earlier entries left of the whole. With bounds
        // of 100 and 300 and 250 bytes already read, 50 remain.
        const qint64 room = std::min(limits_.max_entry_bytes, limits_.max_total_bytes - total_);
        // A claim above the bound is refused before anything is unpacked. A smaller claim proves
        // nothing, so the loop counts the real bytes again.
        if (qint64(info.uncompressed_size) > room) return too_large(name, qint64(info.uncompressed_size));
        if (unzOpenCurrentFile(handle_) != UNZ_OK) return damaged(name);
        QByteArray out;
        // Room for what the entry claims (within the bounds), so that a large sheet is not copied as
        // it grows; a false claim only costs growing.
        out.reserve(qsizetype(std::min<qint64>(qint64(info.uncompressed_size), room)));
        char buf[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(handle_, buf, sizeof buf)) > 0) {
            // Tested before the bytes are added, so the buffer does not grow past the bound.
            if (out.size() + got > room) {
                unzCloseCurrentFile(handle_);
                return too_large(name, out.size() + got);
            }
            out.append(buf, got);
        }
        // minizip reports a checksum mismatch when the entry is closed after being read to its
        // end, so the result of closing decides whether the bytes may be used.
        const bool crc_ok = unzCloseCurrentFile(handle_) == UNZ_OK;
        if (got < 0 || !crc_ok) return damaged(name);
        // Only entries that were read in full count toward the whole file's bound.
        total_ += out.size();
        return out;
    }

    // An entry read piece by piece, under the same bounds and checks as entry(). False when it is
    // missing (error() empty) or cannot be opened.
    bool open_stream(const QString& name) {
        error_.clear();
        const QByteArray n = name.toUtf8();
        if (unzLocateFile(handle_, n.constData(), 0) != UNZ_OK && unzLocateFile(handle_, n.constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info{};
        stream_name_ = name;
        stream_read_ = 0;
        // Fixed when the stream opens. The total does not change until the stream ends, so read()
        // can compare its running count with this one number.
        stream_room_ = std::min(limits_.max_entry_bytes, limits_.max_total_bytes - total_);
        bool opened = false;
        // The chain stops at the first step that fails. damaged() and too_large() are called here
        // for the error text they set, and what they return is dropped.
        if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) damaged(name);
        else if (qint64(info.uncompressed_size) > stream_room_) too_large(name, qint64(info.uncompressed_size));
        else if (unzOpenCurrentFile(handle_) != UNZ_OK) damaged(name);
        else opened = true;
        if (!opened) return false;
        // Marks an entry that must be closed. read(), stop_stream() and the destructor all go by
        // this flag, and whoever closes the entry clears it.
        streaming_ = true;
        return true;
    }
    // Up to `room` bytes of the open stream: how many, 0 at its end (its checksum checked), -1 when it
    // is damaged or passes a bound (error() says which).
    qint64 read(char* buf, qint64 room) {
        // A reader that asks again after the end gets the same answer as before: 0 after a good
        // end, -1 after a failure.
        if (!streaming_) return error_.isEmpty() ? 0 : -1;
        // minizip returns the count as an int, so one request is capped at 1048576 bytes whatever
        // room the caller has.
        const int got = unzReadCurrentFile(handle_, buf, unsigned(std::min<qint64>(room, 1 << 20)));
        if (got < 0) return stop_stream(damaged(stream_name_));
        if (got == 0) {
            // Cleared before the entry is closed, so that a failed checksum does not lead to a
            // second close in the destructor.
            streaming_ = false;
            if (unzCloseCurrentFile(handle_) != UNZ_OK) {
                damaged(stream_name_);
                return -1;
            }
            total_ += stream_read_;
            return 0;
        }
        stream_read_ += got;
        // The piece that passes the bound is already in the caller's buffer, but -1 is returned
        // instead of its length, so it is not to be used.
        if (stream_read_ > stream_room_) return stop_stream(too_large(stream_name_, stream_read_));
        return got;
    }

private:
    // Ends a stream that failed; error() already says why.
    qint64 stop_stream(const std::optional<QByteArray>&) {
        streaming_ = false;
        unzCloseCurrentFile(handle_);
        return -1;
    }
    // Sets the error and returns nullopt, so that entry() can report and leave in one statement.
    std::optional<QByteArray> damaged(const QString& name) {
        error_ = QStringLiteral("The workbook is damaged: its part %1 cannot be read.").arg(name);
        return std::nullopt;
    }
    // Names the bound that was passed: the part's own, or the whole file's.
    std::optional<QByteArray> too_large(const QString& name, qint64 bytes) {
        // With bounds of 100 per part and 300 in all, and 250 bytes used, a part of 80 is within
        // its own bound, so the message names the whole file's; a part of 120 names the part's.
        if (bytes > limits_.max_entry_bytes)
            error_ = part_too_large(name, limits_.max_entry_bytes);
        else
            error_ = file_too_large(limits_.max_total_bytes);
        return std::nullopt;
    }

    unzFile handle_ = nullptr;
    Limits limits_;
    // Unpacked bytes of the entries finished so far, summed over the life of the object, so a part
    // read twice counts twice.
    qint64 total_ = 0;
    QString error_;
    bool streaming_ = false;
    QString stream_name_;
    qint64 stream_read_ = 0, stream_room_ = 0;
};

// Also serves as a marker: callers look for this text in an error and pass it on as it is, instead
// of wrapping it in a message about damage.
const QString NO_DTD = QStringLiteral("The workbook holds a document type declaration, which is not read.");

// Reads the next token and refuses a document type declaration: entities are neither expanded nor
// fetched, whatever the file declares.
void next_token(QXmlStreamReader& x) {
    // Raising an error makes atEnd() true, so the reading loops stop at the declaration without a
    // test of their own.
    x.readNext();
    if (x.tokenType() == QXmlStreamReader::DTD) x.raiseError(NO_DTD);
}

// "AB12" -> (11, 27); false for anything else. Too many letters read as a column past any limit.
bool parse_ref(std::string_view ref, int* row, int* col) {
    qint64 c = 0;
    size_t i = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        const char up = ref[i] >= 'a' ? char(ref[i] - 'a' + 'A') : ref[i];
        // Letters count from 1 to 26: for AB, A gives 1 and B gives 1 * 26 + 2 = 28, which is
        // column 27 counted from zero. The cap keeps the sum from overflowing however many letters
        // follow.
        c = std::min<qint64>(c * 26 + (up - 'A' + 1), std::numeric_limits<int>::max());
        ++i;
    }
    // Letters without a number, or a number without letters, name no cell.
    if (i == 0 || i == ref.size()) return false;
    int r = 0;
    const auto [end, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    // The digits must reach the end of the text, and rows count from 1, so "A0" and "A1x" are
    // refused. The outputs are written only on success.
    if (ec != std::errc() || end != ref.data() + ref.size() || r < 1) return false;
    *row = r - 1;
    *col = int(c - 1);
    return true;
}

// A number attribute as the file writes it; `fallback` when it is missing or not a number.
double number_of(std::string_view raw, double fallback = 0.0) {
    // fromRawData does not copy, so the bytes must stay in place during the call; the view comes
    // straight from the scanner.
    bool ok = false;
    const double v = QByteArray::fromRawData(raw.data(), qsizetype(raw.size())).trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

int int_of(std::string_view raw, bool* ok = nullptr) {
    int v = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
    // The whole text must be a number: "12 " and "+3" are refused and read as 0, with *ok false.
    // Callers that must tell this from a real 0 pass `ok`.
    const bool good = ec == std::errc() && end == raw.data() + raw.size() && !raw.empty();
    if (ok) *ok = good;
    return good ? v : 0;
}

QString builtin_format(int id) {
    // A styles part refers to these formats by number without spelling them out. A number missing
    // from the table reads as General. The backslashes in entry 13 keep two question marks and a
    // slash from forming a trigraph.
    static const QHash<int, QString> table = {
        {0, QStringLiteral("General")},   {1, QStringLiteral("0")},           {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},     {4, QStringLiteral("#,##0.00")},    {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},    {11, QStringLiteral("0.00E+00")},   {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/?\?")}, {14, QStringLiteral("mm-dd-yy")},   {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},    {17, QStringLiteral("mmm-yy")},     {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")}, {20, QStringLiteral("h:mm")},  {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")}, {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")}, {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")}, {47, QStringLiteral("mmss.0")},     {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return table.value(id, QStringLiteral("General"));
}

// "FF2E4057" -> "2E4057"; theme and indexed colours read as empty.
QString rgb_of(const QXmlStreamReader& x) {
    const QString rgb = x.attributes().value(QStringLiteral("rgb")).toString().toUpper();
    return rgb.size() == 8 ? rgb.mid(2) : rgb;
}

struct Font {
    bool bold = false;
    // 0 means that the font names no size.
    double size = 0;
    QString color;
    bool italic = false;
};

// The styles part read element by element: the fonts, fills, borders and number formats the cell
// styles name, then the cell styles themselves.
class StylesReader {
public:
    explicit StylesReader(const QByteArray& xml) : x_(xml) {}

    std::vector<Style> read(QString* error) {
        // One pass is enough because the styles part stores fonts, fills and borders ahead of the
        // cell styles that refer to them by position. On damage the styles read so far are
        // returned, and the error tells the caller to refuse them.
        while (!x_.atEnd()) {
            next_token(x_);
            if (x_.isEndElement()) end(x_.name());
            else if (x_.isStartElement()) start(x_.name(), x_.attributes());
        }
        if (x_.hasError() && error) *error = QStringLiteral("The styles part is damaged: %1").arg(x_.errorString());
        return std::move(out_);
    }

private:
    // The list being read. Elements of the same name occur elsewhere in the part, such as the xf
    // entries of the named styles, and must not be added to the lists that cells index.
    enum class In { None, Fonts, Fills, Borders, CellXfs };

    void end(QStringView name) {
        if (name == u"fonts" || name == u"fills" || name == u"borders" || name == u"cellXfs") in_ = In::None;
        if (name == u"patternFill") in_pattern_ = false;
        // Whether the border is thin all round is known only at its end tag, once its sides have
        // been counted.
        if (name == u"border" && in_ == In::Borders && !borders_.empty()) borders_.back().first = border_sides_ == 4;
    }

    void start(QStringView name, const QXmlStreamAttributes& a) {
        if (name == u"numFmt") {
            // Formats are kept by number rather than by position, since custom numbers may have
            // gaps.
            custom_formats_.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (name == u"fonts") {
            in_ = In::Fonts;
        } else if (name == u"fills") {
            in_ = In::Fills;
        } else if (name == u"borders") {
            in_ = In::Borders;
        } else if (name == u"cellXfs") {
            in_ = In::CellXfs;
        } else if (in_ == In::Fonts) {
            font_part(name, a);
        } else if (in_ == In::Fills) {
            // A fill without a solid colour still takes its place with an empty text. Skipping it
            // would shift the position of the fills after it, and cells would get the wrong
            // colour.
            if (name == u"fill") fills_.emplace_back();
            else if (name == u"patternFill") in_pattern_ = a.value(QLatin1String("patternType")) == u"solid";
            else if (in_pattern_ && !fills_.empty() && name == u"fgColor") fills_.back() = rgb_of(x_);
        } else if (in_ == In::Borders) {
            border_part(name, a);
        } else if (in_ == In::CellXfs && name == u"xf") {
            // The position in this list is the number a cell's style attribute names, so each xf
            // of the list adds exactly one entry.
            out_.push_back(cell_style(a));
        } else if (in_ == In::CellXfs && name == u"alignment" && !out_.empty()) {
            // The alignment stands inside its xf, so it belongs to the style added last.
            const auto h = a.value(QLatin1String("horizontal"));
            const auto v = a.value(QLatin1String("vertical"));
            out_.back().center = h == u"center" || h == u"centerContinuous";
            out_.back().right = h == u"right";
            out_.back().left = h == u"left";
            out_.back().vcenter = v == u"center";
        }
    }

    void font_part(QStringView name, const QXmlStreamAttributes& a) {
        // Adds an entry for the parts that follow, and its position is the fontId. A b or i
        // element without a value switches the property on, and the value 0 switches it off.
        if (name == u"font") fonts_.emplace_back();
        else if (!fonts_.empty() && name == u"b") fonts_.back().bold = a.value(QLatin1String("val")) != u"0";
        else if (!fonts_.empty() && name == u"i") fonts_.back().italic = a.value(QLatin1String("val")) != u"0";
        else if (!fonts_.empty() && name == u"sz") fonts_.back().size = a.value(QLatin1String("val")).toDouble();
        else if (!fonts_.empty() && name == u"color") fonts_.back().color = rgb_of(x_);
    }

    // A border counts as thin on all sides when each of its four sides is thin.
    void border_part(QStringView name, const QXmlStreamAttributes& a) {
        if (name == u"border") {
            borders_.emplace_back(false, QString());
            border_sides_ = 0;
        } else if (!borders_.empty() && (name == u"left" || name == u"right" || name == u"top" || name == u"bottom")) {
            // Sides of another style, or with none, are not counted, so a border with three thin
            // sides ends as no border.
            if (a.value(QLatin1String("style")) == u"thin") ++border_sides_;
        } else if (!borders_.empty() && name == u"color") {
            // One colour stands for the whole border: each colour element replaces the one before,
            // so the last one read decides.
            borders_.back().second = rgb_of(x_);
        }
    }

    Style cell_style(const QXmlStreamAttributes& a) const {
        Style s;
        const int fmt = a.value(QLatin1String("numFmtId")).toInt();
        // A custom format wins over the built-in one of the same number.
        s.number_format = custom_formats_.contains(fmt) ? custom_formats_.value(fmt) : builtin_format(fmt);
        // A missing or unreadable number reads as 0, the first font; one past the end of the list
        // leaves the font fields at their defaults. Fills and borders follow the same rule.
        const size_t font = a.value(QLatin1String("fontId")).toUInt();
        if (font < fonts_.size()) {
            s.bold = fonts_[font].bold;
            s.font_size = fonts_[font].size;
            s.font_color = fonts_[font].color;
            s.italic = fonts_[font].italic;
        }
        const size_t fill = a.value(QLatin1String("fillId")).toUInt();
        if (fill < fills_.size()) s.fill_color = fills_[fill];
        const size_t border = a.value(QLatin1String("borderId")).toUInt();
        if (border < borders_.size()) {
            s.border = borders_[border].first;
            s.border_color = borders_[border].second;
        }
        return s;
    }

    QXmlStreamReader x_;
    QHash<int, QString> custom_formats_;
    std::vector<Font> fonts_;
    std::vector<QString> fills_;
    std::vector<std::pair<bool, QString>> borders_;  // thin on all sides, its colour
    std::vector<Style> out_;
    In in_ = In::None;
    bool in_pattern_ = false;
    int border_sides_ = 0;
};

std::vector<Style> read_styles(const QByteArray& xml, QString* error) { return StylesReader(xml).read(error); }

// Returns the strings by position, which is how cells name them. An entry with formatted runs
// holds several t elements, and their texts are joined into one string.
QStringList read_shared_strings(const QByteArray& xml, QString* error) {
    QStringList out;
    XmlScan x(xml);
    QString current;
    bool in_si = false, in_t = false;
    int skip_depth = 0;  // inside phonetic runs, which are not part of the text
    for (auto token = x.next(); token != XmlScan::Token::Done && token != XmlScan::Token::Error; token = x.next()) {
        if (token == XmlScan::Token::Start) {
            if (x.name() == "si") {
                in_si = true;
                current.clear();
            } else if (x.name() == "rPh") {
                ++skip_depth;
            } else if (in_si && skip_depth == 0 && x.name() == "t") {
                in_t = true;
            }
        } else if (token == XmlScan::Token::End) {
            if (x.name() == "si") {
                // An empty entry is added too, as leaving it out would shift the strings behind
                // it.
                out << current;
                in_si = false;
            } else if (x.name() == "rPh") {
                --skip_depth;
            } else if (x.name() == "t") {
                in_t = false;
            }
        } else if (in_t) {
            current += x.text();
        }
    }
    if (!x.error().isEmpty() && error)
        *error = x.refused_dtd() ? NO_DTD : QStringLiteral("The shared strings are damaged: %1").arg(x.error());
    return out;
}

// Targets are relative to the xl folder unless they start with a slash: "worksheets/sheet1.xml"
// gives "xl/worksheets/sheet1.xml", "/xl/a.xml" gives "xl/a.xml", and "../b.xml" gives "b.xml".
QString resolve_target(const QString& target) {
    if (target.startsWith('/')) return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// One cell as the sheet holds it: its place, its kind and value (a double for numbers, a QString for
// texts and errors, a bool for booleans) and the index of its style (SIZE_MAX for none).
struct ScannedCell {
    int row = 0, col = 0;
    Cell::Type type = Cell::Type::Empty;
    QVariant value;
    size_t style = SIZE_MAX;
};

// How the text of a cell is to be read. Shared is a position in the shared strings, Text a string
// held as the value, Inline a string in t elements of the cell, and Number also covers a missing
// or unknown kind.
enum class CellKind { Number, Shared, Text, Inline, Bool, Error };

// A <c> tag: the cell's place (after the previous cell of the row where it names none), its style
// and its kind, into a fresh `scanned`.
CellKind start_cell(const XmlScan& x, int current_row, size_t style_count, int* row, int* col, int* next_col,
                    ScannedCell* scanned) {
    bool found = false;
    const std::string_view ref = x.raw_attribute("r", &found);
    if (!found || !parse_ref(ref, row, col)) {
        *row = current_row;
        *col = *next_col;
    }
    *next_col = *col + 1;
    *scanned = ScannedCell{};
    // No style number means style 0, and a number past the list falls back to 0 as well: with five
    // styles, 9 becomes 0. Without styles it is SIZE_MAX. Later code indexes the style list with
    // this value after testing for SIZE_MAX alone.
    const std::string_view st = x.raw_attribute("s");
    const size_t style = st.empty() ? 0 : size_t(std::max(0, int_of(st)));
    scanned->style = style < style_count ? style : style_count > 0 ? 0 : SIZE_MAX;
    const std::string_view t = x.raw_attribute("t");
    return t == "s" ? CellKind::Shared : t == "str" ? CellKind::Text : t == "inlineStr" ? CellKind::Inline
           : t == "b" ? CellKind::Bool : t == "e" ? CellKind::Error : CellKind::Number;
}

// A <row> tag: the row it starts (the one after `current_row` where it names none) and its height.
int start_row(const XmlScan& x, int current_row, Sheet* sheet) {
    bool ok = false;
    const int r = int_of(x.raw_attribute("r"), &ok);
    // Rows count from 1 in the file: "5" is row 4 here. Before the first row current_row is -1, so
    // a first row without a number becomes row 0.
    const int row = ok ? r - 1 : current_row + 1;
    const std::string_view custom = x.raw_attribute("customHeight");
    // A height is kept only where the file marks it as set by hand.
    if (custom == "1" || custom == "true") sheet->row_heights[row] = number_of(x.raw_attribute("ht"));
    return row;
}

// A <col> tag's width for its columns, and a frozen <pane>'s rows and columns.
void read_sheet_layout(const XmlScan& x, std::string_view name, Sheet* sheet) {
    if (name == "col") {
        const int first = int_of(x.raw_attribute("min"));
        const int last = int_of(x.raw_attribute("max"));
        const double width = number_of(x.raw_attribute("width"));
        // The file counts columns from 1, so a range from 3 to 5 sets 2, 3 and 4. At most 1024
        // columns of a range are filled, so one tag spanning a huge range does not fill the map.
        for (int c = first; c <= last && c - first < 1024; ++c) sheet->column_widths[c - 1] = width;
    } else if (name == "pane" && x.raw_attribute("state") == "frozen") {
        // For a frozen pane the splits count rows and columns. In a pane that is merely split they
        // are distances, which is why the state is tested first.
        sheet->frozen_rows = int(number_of(x.raw_attribute("ySplit")));
        sheet->frozen_cols = int(number_of(x.raw_attribute("xSplit")));
    }
}

// The cell's type and value from the text it holds; false for a missing shared string.
bool take_value(CellKind kind, const QString& text, const QStringList& shared, ScannedCell* scanned) {
    switch (kind) {
    case CellKind::Shared: {
        bool ok = false;
        const int i = text.trimmed().toInt(&ok);
        // A position outside the list makes read_sheet refuse the whole sheet rather than import a
        // wrong or empty text.
        if (!ok || i < 0 || i >= shared.size()) return false;
        scanned->type = Cell::Type::Text;
        scanned->value = shared[i];
        break;
    }
    case CellKind::Text:
    case CellKind::Inline:
        scanned->type = Cell::Type::Text;
        scanned->value = text;
        break;
    case CellKind::Bool:
        scanned->type = Cell::Type::Bool;
        scanned->value = text.trimmed() == u"1";
        break;
    case CellKind::Error:
        scanned->type = Cell::Type::Error;
        scanned->value = text;
        break;
    case CellKind::Number: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        // A value that does not parse as a number is kept as text, so its content is not lost.
        scanned->type = ok ? Cell::Type::Number : Cell::Type::Text;
        scanned->value = ok ? QVariant(v) : QVariant(text);
        break;
    }
    }
    return true;
}

// Reads a sheet part: its name, frozen panes and sizes into `sheet` (its cells stay as they are),
// every cell to `cell` in reading order. False with *error set for a damaged part, a missing shared
// string or a sheet beyond `limits`. The reading state stays in this loop, which runs once a tag.
bool read_sheet(XmlScan& x, const QStringList& shared, size_t style_count, Sheet* sheet, QString* error,
                const Limits& limits, const std::function<void(ScannedCell&&)>& cell) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // row and col are the place of the current cell, next_col is where a cell without a reference
    // goes, and current_row is the row tag being read, -1 before the first.
    int row = -1, col = -1, next_col = 0, current_row = -1;
    ScannedCell scanned;
    CellKind kind = CellKind::Number;
    QString value_text;
    // Tells a cell without a value, which stays Empty but still reaches the callback with its
    // style, from one whose value is an empty text.
    bool have_value = false;
    bool in_value = false;  // inside <v>, or inside <t> of an inline string
    qint64 cells = 0;
    for (auto token = x.next(); token != XmlScan::Token::Done && token != XmlScan::Token::Error; token = x.next()) {
        if (token == XmlScan::Token::Text) {
            // Text outside a value, such as a formula's own text, is passed over. Pieces are
            // appended, as one value may arrive in several.
            if (in_value) value_text += x.text();
            continue;
        }
        const std::string_view name = x.name();
        if (token == XmlScan::Token::Start) {
            if (name == "v") {
                value_text.clear();
                in_value = have_value = true;
            } else if (name == "c") {
                kind = start_cell(x, current_row, style_count, &row, &col, &next_col, &scanned);
                value_text.clear();
                have_value = false;
            } else if (name == "t" && kind == CellKind::Inline) {
                // The text is not cleared here: an inline string may consist of several t
                // elements, which add up. The opening of the cell has cleared it already.
                in_value = have_value = true;
            } else if (name == "row") {
                current_row = start_row(x, current_row, sheet);
                // Cells without references fill each row from its first column.
                next_col = 0;
            } else {
                read_sheet_layout(x, name, sheet);
            }
            continue;
        }
        // An end tag.
        if (name == "v" || name == "t") {
            in_value = false;
            continue;
        }
        // A cell is judged and handed on at its end tag, when its value is complete; other end
        // tags need nothing.
        if (name != "c") continue;
        if (have_value && !take_value(kind, value_text, shared, &scanned))
            return fail(QStringLiteral("A cell names a missing shared string."));
        // Tested before the cell is counted or passed on, so a consumer does not see a cell beyond
        // the limits. Positions are turned into counts by adding 1, and this cell is included.
        if (const QString why = beyond_limits(sheet->name, qint64(row) + 1, qint64(col) + 1, cells + 1, limits); !why.isEmpty())
            return fail(why);
        if (row >= 0 && col >= 0) {
            ++cells;
            scanned.row = row;
            scanned.col = col;
            // The counts reach to the furthest cell found, including cells that hold just a style;
            // the size a file claims for itself is not used.
            sheet->row_count = std::max(sheet->row_count, row + 1);
            sheet->col_count = std::max(sheet->col_count, col + 1);
            cell(std::move(scanned));
        }
    }
    // Damage shows only once the scan stops, after earlier cells have been handed on. On false the
    // consumer has to discard what it received.
    if (!x.error().isEmpty())
        return fail(x.refused_dtd() ? NO_DTD : QStringLiteral("The sheet %1 is damaged: %2").arg(sheet->name, x.error()));
    return true;
}

}  // namespace

// Null where the sheet holds no cell. The pointer leads into the sheet, so it must not outlive it.
const Cell* Sheet::cell(int row, int col) const {
    auto it = cells.find({row, col});
    return it == cells.end() ? nullptr : &it->second;
}

// Gives an invalid value both for a missing cell and for one that holds just a style; cell() tells
// them apart.
QVariant Sheet::value(int row, int col) const {
    const Cell* c = cell(row, col);
    return c && c->type != Cell::Type::Empty ? c->value : QVariant();
}

QString Sheet::text(int row, int col) const {
    const Cell* c = cell(row, col);
    if (!c || c->type == Cell::Type::Empty) return {};
    if (c->type == Cell::Type::Number) {
        const double v = c->value.toDouble();
        char buf[64];
        // Writes the shortest form that reads back as the same number, whatever the cell's number
        // format shows: 120.0 gives "120" and 0.1 gives "0.1". The buffer is far larger than that
        // form needs.
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        return QString::fromLatin1(buf, int(res.ptr - buf));
    }
    if (c->type == Cell::Type::Bool) return c->value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return c->value.toString();
}

// The name must match exactly, including case. The pointer leads into the book and is null when no
// sheet has the name.
const Sheet* Book::sheet(const QString& name) const {
    for (const auto& s : sheets)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

// The parts every sheet of a package needs: sheet names and where they live, the active tab, the
// date system, shared strings and cell styles.
struct Package {
    std::vector<std::pair<QString, QString>> order;  // sheet name, its part, in workbook order
    // Taken from the file as it stands, so it may lie outside `order`; scan_active_sheet tests it
    // before use.
    int active_tab = 0;
    bool date1904 = false;
    QStringList shared;
    std::vector<Style> styles;
};

std::optional<Package> open_package(Zip& zip, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<Package> {
        if (error) *error = why;
        return std::nullopt;
    };
    // An empty zip error means that the part is absent, which gets the message passed in.
    // Otherwise the container's own reason, damage or size, is shown.
    auto missing = [&](const QString& otherwise) { return zip.error().isEmpty() ? otherwise : zip.error(); };
    if (!zip.ok()) return fail(QStringLiteral("The file is not an XLSX workbook."));
    const auto book_xml = zip.entry(QStringLiteral("xl/workbook.xml"));
    if (!book_xml) return fail(missing(QStringLiteral("The file is not an XLSX workbook.")));

    Package pkg;
    std::vector<std::pair<QString, QString>> ids;  // sheet name, relationship id
    {
        QXmlStreamReader x(*book_xml);
        while (!x.atEnd()) {
            next_token(x);
            if (!x.isStartElement()) continue;
            const auto a = x.attributes();
            if (x.name() == u"sheet") {
                QString rid;
                // The relationship id carries a namespace prefix that a file may choose freely, so
                // it is found by its local name. The sheetId attribute has another local name and
                // is not taken for it.
                for (const auto& at : a)
                    if (at.name() == u"id") rid = at.value().toString();
                ids.emplace_back(a.value(QLatin1String("name")).toString(), rid);
            } else if (x.name() == u"workbookView" && a.hasAttribute(QLatin1String("activeTab"))) {
                pkg.active_tab = a.value(QLatin1String("activeTab")).toInt();
            } else if (x.name() == u"workbookPr") {
                const auto d = a.value(QLatin1String("date1904"));
                pkg.date1904 = d == u"1" || d == u"true";
            }
        }
        if (x.hasError()) return fail(x.errorString() == NO_DTD ? NO_DTD
                                                                : QStringLiteral("The workbook part is damaged: %1").arg(x.errorString()));
    }
    QHash<QString, QString> targets;
    // A file without relations is still read, using the usual part names below; relations that are
    // present but unreadable refuse it.
    if (const auto rels = zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader x(*rels);
        while (!x.atEnd()) {
            next_token(x);
            if (x.isStartElement() && x.name() == u"Relationship")
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                               resolve_target(x.attributes().value(QLatin1String("Target")).toString()));
        }
        if (x.hasError()) return fail(x.errorString() == NO_DTD ? NO_DTD
                                                                : QStringLiteral("The workbook's relations are damaged."));
    } else if (!zip.error().isEmpty()) {
        return fail(zip.error());
    }
    int n = 0;
    for (const auto& [name, rid] : ids) {
        ++n;
        QString target = targets.value(rid);
        // A sheet whose relation is missing falls back to the usual name by position: the third
        // sheet is looked for at xl/worksheets/sheet3.xml.
        if (target.isEmpty()) target = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        pkg.order.emplace_back(name, target);
    }
    QString why;
    // A workbook without shared strings is valid, and `why` then stays empty. If a cell names one
    // all the same, take_value refuses it.
    if (const auto ss = zip.entry(QStringLiteral("xl/sharedStrings.xml"))) pkg.shared = read_shared_strings(*ss, &why);
    else why = zip.error();
    if (!why.isEmpty()) return fail(why.contains(NO_DTD) ? NO_DTD : why);
    // Styles may be absent too; the list is then empty and cells carry no style.
    if (const auto st = zip.entry(QStringLiteral("xl/styles.xml"))) pkg.styles = read_styles(*st, &why);
    else why = zip.error();
    if (!why.isEmpty()) return fail(why.contains(NO_DTD) ? NO_DTD : why);
    return pkg;
}

// Reads the package's sheet at `index`, handing its cells to `cell`; the sheet's name, panes and sizes
// go to `sheet`.
bool scan_sheet(Zip& zip, const Package& pkg, size_t index, Sheet* sheet, QString* error, const Limits& limits,
                const std::function<void(ScannedCell&&)>& cell) {
    const auto& [name, target] = pkg.order[index];
    // Streamed: the sheet's text passes through a small window and is never held whole.
    if (!zip.open_stream(target)) {
        if (error) *error = zip.error().isEmpty() ? QStringLiteral("The sheet %1 is missing from the file.").arg(name) : zip.error();
        return false;
    }
    sheet->name = name;
    // The scanner pulls its bytes through zip.read(), so size bounds and checksum are tested while
    // the sheet is being parsed.
    XmlScan x([&zip](char* buf, qint64 room) { return zip.read(buf, room); });
    QString why;
    const bool ok = read_sheet(x, pkg.shared, pkg.styles.size(), sheet, &why, limits, cell);
    // What the container found (a bound passed, a damaged entry) says more than the scan's error.
    if (!zip.error().isEmpty()) why = zip.error();
    // A container error refuses the sheet even if the scan itself reported success.
    if (!ok || !why.isEmpty()) {
        if (error) *error = why.contains(NO_DTD) ? NO_DTD : why;
        return false;
    }
    return true;
}

// The whole sheet, each cell with its style ("General" where the style names no number format).
bool load_sheet(Zip& zip, const Package& pkg, size_t index, Sheet* sheet, QString* error, const Limits& limits) {
    return scan_sheet(zip, pkg, index, sheet, error, limits, [&](ScannedCell&& c) {
        // Cells without a value are stored as well, because their style may carry a fill or
        // border.
        Cell cell;
        cell.type = c.type;
        cell.value = std::move(c.value);
        // start_cell has already brought the number into the range of the list, so only the mark
        // for no style needs a test.
        if (c.style != SIZE_MAX) cell.style = pkg.styles[c.style];
        if (cell.style.number_format.isEmpty()) cell.style.number_format = QStringLiteral("General");
        // Cells come in reading order, so the hint at the end makes each insertion cheap.
        sheet->cells.insert_or_assign(sheet->cells.end(), std::pair{c.row, c.col}, std::move(cell));
    });
}

// An import's value of one cell (see Grid): a date where its number format shows one.
QVariant import_value(ScannedCell& c, bool is_date_format, bool date1904) {
    // An error cell gives its text, such as #N/A. An empty cell gives an invalid value, which the
    // row builder drops.
    switch (c.type) {
    case Cell::Type::Empty: return {};
    case Cell::Type::Bool:
    case Cell::Type::Text:
    case Cell::Type::Error: return std::move(c.value);
    case Cell::Type::Number: break;
    }
    const double v = c.value.toDouble();
    if (is_date_format) {
        const QDateTime dt = serial_to_datetime(v, date1904);
        // A serial that makes no valid date, such as a negative one, falls through and is kept as
        // a number.
        if (dt.isValid()) return dt;
    }
    // Below this bound a double holds every whole number exactly, so the conversion loses nothing:
    // 120.0 becomes the integer 120, while 10.5 stays a double.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9007199254740992.0) return qint64(v);
    return v;
}

// The same rule as at the end of import_value, so that a number has the same type whether it comes
// from an .xls or an .xlsx file.
QVariant whole_or_real(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0) return qint64(d);
    return d;
}

// A cell as libfreexl reads it; invalid for an empty cell or one of a kind it does not give.
QVariant freexl_value(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT: return qint64(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return whole_or_real(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE:
        // libfreexl gives dates as text. A date without a time is set to midnight, so it has the
        // same type as a full date and time.
        return QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME:
        // A time alone is put on 30 December 1899, the day of serial 0, which matches
        // serial_to_datetime: 0.5 gives noon of that day.
        return QDateTime(QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss")));
    default: return {};
    }
}

// Makes the workbook's active sheet libfreexl's, found by its name, as libfreexl may count the sheets
// otherwise (charts); the refusal when it cannot.
std::optional<QString> select_active_sheet(const void* handle, const xls::StreamFacts& facts) {
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return QStringLiteral("The workbook holds no sheet.");
    unsigned short index = 0;
    bool found = false;
    for (unsigned short i = 0; i < sheets && !found; ++i) {
        const char* n = nullptr;
        if (freexl_get_worksheet_name(handle, i, &n) == FREEXL_OK && n && QString::fromUtf8(n) == facts.sheet_name) {
            index = i;
            found = true;
        }
    }
    // Without a match by name the tab's position is tried, and where that is out of range the
    // first sheet stays chosen.
    if (!found && facts.active_tab < int(sheets)) index = (unsigned short)facts.active_tab;
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK) return QStringLiteral("The active sheet cannot be read.");
    return std::nullopt;
}

// The rows of libfreexl's active sheet to `sink`, each formula cell as the result the file last
// computed for it, as on an .xlsx sheet; false when a cell cannot be read.
class XlsRows {
public:
    // Keeps references to the handle and the facts, so both must outlive this object. f_date_ has
    // one slot per column from the start, which lets it be indexed by any column below cols_.
    XlsRows(const void* handle, unsigned short cols, const xls::StreamFacts& facts)
        : handle_(handle), cols_(cols), facts_(facts), f_date_(cols, 0) {}

    bool read(unsigned rows, const RowSink& sink) {
        for (unsigned r = 0; r < rows; ++r) {
            out_.clear();
            // Collected before the cells are read and written after them, so that a stored formula
            // result replaces whatever libfreexl gave for that cell.
            take_formulas(r);
            for (unsigned short c = 0; c < cols_; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle_, r, c, &v) != FREEXL_OK) return false;
                QVariant value = freexl_value(v);
                if (value.isValid()) put(c, std::move(value));
            }
            put_formulas();
            // Rows without a value are not handed on; the sink sees the gap in the row numbers.
            // The vector is reused for the next row, so a sink that keeps the values must copy or
            // move them out.
            if (!out_.empty()) sink(int(r), out_);
        }
        return true;
    }

private:
    // Formulas come in row order, as the sheet stores its rows.
    void take_formulas(unsigned r) {
        row_formulas_.clear();
        const auto& formulas = facts_.formulas;
        while (next_formula_ < formulas.size() && formulas[next_formula_].row < int(r)) ++next_formula_;
        // next_formula_ moves forward only, so the formulas are walked once for the whole sheet.
        // This needs read() to go through the rows in rising order.
        while (next_formula_ < formulas.size() && formulas[next_formula_].row == int(r)) {
            const auto& f = formulas[next_formula_++];
            row_formulas_.emplace_back(f.col, f.value);
            // Slots from earlier rows are not reset. put_formulas looks only at columns that have
            // a formula in this row, and those have just been set.
            if (f.col < cols_) f_date_[size_t(f.col)] = f.date_format;
        }
    }

    void put_formulas() {
        for (auto& [c, value] : row_formulas_) {
            // A formula without a stored result leaves libfreexl's value in place, and columns
            // beyond the sheet's width are passed over.
            if (!value.isValid() || c >= cols_) continue;
            // Texts and booleans go on unchanged; just numbers can be dates.
            if (value.typeId() == QMetaType::Double) {
                const QDateTime dt = f_date_[c] ? serial_to_datetime(value.toDouble(), facts_.date1904) : QDateTime();
                value = dt.isValid() ? QVariant(dt) : whole_or_real(value.toDouble());
            }
            put(c, value);
        }
    }

    void put(int c, QVariant value) {
        // The row grows to its last filled column: values in columns 0 and 3 give four entries,
        // with 1 and 2 invalid.
        if (int(out_.size()) <= c) out_.resize(size_t(c) + 1);
        out_[size_t(c)] = std::move(value);
    }

    const void* handle_;
    const unsigned short cols_;
    const xls::StreamFacts& facts_;
    size_t next_formula_ = 0;
    std::vector<std::pair<int, QVariant>> row_formulas_;
    std::vector<char> f_date_;  // per column of this row: its formula shows a date
    std::vector<QVariant> out_;
};

// An .xls sheet: the cells through libfreexl, which reads neither the active tab nor formula results;
// those two come from the workbook stream itself.
bool scan_xls(const QString& path, const RowSink& sink, QString* sheet_name, QString* error, const Limits& limits) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The size on disk is tested first, before either reader opens the file.
    if (QFileInfo(path).size() > limits.max_total_bytes) return fail(file_too_large(limits.max_total_bytes));
    const auto facts = xls::read_stream_facts(path, error);
    if (!facts) return false;
    // Checked before libfreexl lays out the sheet, which takes memory for every cell of its area.
    if (const QString why = beyond_limits(facts->sheet_name, facts->rows, facts->cols,
                                          facts->rows * facts->cols, limits);
        !why.isEmpty())
        return fail(why);
    const QByteArray name = QFile::encodeName(path);
    const void* handle = nullptr;
    if (freexl_open(name.constData(), &handle) != FREEXL_OK) {
        // libfreexl may hand back a handle even when opening fails, and it has to be closed. The
        // closer below covers the returns after a successful open.
        if (handle) freexl_close(handle);
        return fail(QStringLiteral("The file is not an Excel 97-2003 workbook, or it is damaged."));
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    if (auto why = select_active_sheet(handle, *facts)) return fail(*why);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) return fail(QStringLiteral("The active sheet cannot be read."));
    // libfreexl measures the sheet itself and may come to another size than the stream facts, so
    // its figures are held to the same limits before the rows are read.
    if (const QString why = beyond_limits(facts->sheet_name, rows, cols, qint64(rows) * cols, limits); !why.isEmpty())
        return fail(why);
    if (sheet_name) *sheet_name = facts->sheet_name;
    if (!XlsRows(handle, cols, *facts).read(rows, sink)) return fail(QStringLiteral("A cell of the sheet cannot be read."));
    return true;
}

}  // namespace

// Reads every sheet with its styles under the default limits. A single sheet that fails refuses
// the book, so a caller does not get a partial one. It goes through Zip alone and does not take
// .xls files.
std::optional<Book> read_workbook(const QString& path, QString* error) {
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("The file %1 does not exist.").arg(path);
        return std::nullopt;
    }
    Zip zip(path);
    auto pkg = open_package(zip, error);
    if (!pkg) return std::nullopt;
    Book book;
    for (size_t i = 0; i < pkg->order.size(); ++i) {
        Sheet sheet;
        if (!load_sheet(zip, *pkg, i, &sheet, error, Limits{})) return std::nullopt;
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

bool scan_active_sheet(const QString& path, const RowSink& sink, QString* sheet_name, QString* error, const Limits& limits) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!QFileInfo::exists(path)) return fail(QStringLiteral("The file %1 does not exist.").arg(path));
    // The name decides the reader, whatever the case of its ending. A name ending in .xlsx does
    // not match and goes on to the package reader.
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) return scan_xls(path, sink, sheet_name, error, limits);
    Zip zip(path, limits);
    auto pkg = open_package(zip, error);
    if (!pkg) return false;
    if (pkg->order.empty()) return fail(QStringLiteral("The workbook holds no sheet."));
    // An active tab outside the list falls back to the first sheet.
    const size_t index = pkg->active_tab >= 0 && size_t(pkg->active_tab) < pkg->order.size() ? size_t(pkg->active_tab) : 0;
    // Whether a style shows dates is worked out once per style.
    std::vector<signed char> date_styles(pkg->styles.size(), -1);
    auto shows_date = [&](size_t style) {
        if (style == SIZE_MAX) return false;
        signed char& known = date_styles[style];
        // -1 means not yet worked out; after that the answer is 0 or 1. Parsing the format once
        // per style instead of once per cell matters on large sheets.
        if (known < 0) {
            const QString& format = pkg->styles[style].number_format;
            known = is_date_format(format.isEmpty() ? QStringLiteral("General") : format) ? 1 : 0;
        }
        return known == 1;
    };
    // Cells come in reading order: a row is handed on when the next row begins.
    int current = -1;
    std::vector<QVariant> values;
    auto flush = [&] {
        // Rows that gave no value are not passed on, as with .xls files.
        if (current >= 0 && !values.empty()) sink(current, values);
        values.clear();
    };
    Sheet sheet;
    const bool ok = scan_sheet(zip, *pkg, index, &sheet, error, limits, [&](ScannedCell&& c) {
        QVariant v = import_value(c, c.type == Cell::Type::Number && shows_date(c.style), pkg->date1904);
        // Dropped before the row changes, so cells holding just a style neither start a row nor
        // lengthen one.
        if (!v.isValid()) return;
        if (c.row != current) {
            flush();
            current = c.row;
        }
        if (int(values.size()) <= c.col) values.resize(size_t(c.col) + 1);
        values[size_t(c.col)] = std::move(v);
    });
    // Rows may have reached the sink before the failure, so a caller that gets false must discard
    // them, as read_active_sheet does.
    if (!ok) return false;
    // No further row follows to push out the last one, so it is handed on here.
    flush();
    if (sheet_name) *sheet_name = sheet.name;
    return true;
}

std::optional<Grid> read_active_sheet(const QString& path, QString* error, const Limits& limits) {
    Grid grid;
    const bool ok = scan_active_sheet(
        path,
        [&](int row, std::vector<QVariant>& values) {
            // The position in the grid is the row on the sheet: when rows 0 and 4 arrive, rows 1
            // to 3 are left as empty vectors.
            if (grid.rows.size() <= size_t(row)) grid.rows.resize(size_t(row) + 1);
            // Copied, because the scanner reuses its vector for the next row.
            grid.rows[size_t(row)] = values;
        },
        &grid.sheet_name, error, limits);
    if (!ok) return std::nullopt;
    return grid;
}

bool is_date_format(const QString& number_format) {
    // Quoted literals, escaped characters and [colour] or [$-locale] sections carry no date part.
    QString bare;
    // Only characters that stand for parts of the value are collected. A format of 0.00 followed
    // by " days" in quotes leaves "0.00" and is no date, while [$-409]d-mmm-yy leaves "d-mmm-yy"
    // and is one.
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < number_format.size(); ++i) {
        const QChar ch = number_format[i];
        if (quoted) {
            if (ch == '"') quoted = false;
            continue;
        }
        if (ch == '"') quoted = true;
        else if (ch == '\\' || ch == '_' || ch == '*') ++i;
        else if (ch == '[') ++bracket;
        else if (ch == ']') bracket = std::max(0, bracket - 1);
        else if (bracket == 0) bare += ch.toLower();
    }
    if (bare == u"general") return false;
    for (const QChar ch : bare)
        if (ch == 'd' || ch == 'm' || ch == 'y' || ch == 'h' || ch == 's') return true;
    return false;
}

QDateTime serial_to_datetime(double serial, bool date1904) {
    // A serial outside the range gives an invalid date, which import_value and XlsRows take as a
    // sign to keep the plain number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return {};
    // Excel's 1900 system counts a 29 February 1900 that did not exist. Starting at 30 December
    // 1899 makes up for it, so serials from 61, which is 1 March 1900, come out right.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double days = std::floor(serial);
    // The fraction is the part of the day: 61.75 gives 0.75 * 86400000 = 64800000 ms, which is
    // 18:00. Rounding removes the small errors of the binary fraction.
    qint64 ms = qint64(std::llround((serial - days) * 86400000.0));
    qint64 whole = qint64(days);
    // A fraction just below 1 can round up to a full day, which is no valid time of day. It is
    // carried over, so 1.9999999999 becomes midnight of day 2.
    if (ms >= 86400000) {
        ++whole;
        ms -= 86400000;
    }
    return QDateTime(base.addDays(whole), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Registers the look of a list: heading, plain row and banded row, where banded differs from plain
// only in its fill. The handles belong to `w` and mean nothing to another writer; calling this
// again for the same writer returns the same ones.
ListStyles list_styles(Writer& w) {
    Style head;
    head.bold = true;
    head.font_color = QStringLiteral("FFFFFF");
    head.font_size = 10;
    head.fill_color = QStringLiteral("2E4057");
    head.center = head.vcenter = true;
    head.border = true;
    head.border_color = QStringLiteral("CCCCCC");
    Style plain;
    plain.vcenter = true;
    plain.border = true;
    plain.border_color = QStringLiteral("CCCCCC");
    Style banded = plain;
    banded.fill_color = QStringLiteral("F5F7FA");
    return {w.style(head), w.style(plain), w.style(banded)};
}

QString column_name(int col) {
    QString out;
    // The reverse of the letters in parse_ref. For 27, c is 28: 27 % 26 = 1 gives B, then c = 27 /
    // 26 = 1 gives A, so the result is "AB". Taking 1 off before each division is needed because
    // there is no letter for zero: 25 gives "Z" and 26 gives "AA".
    for (int c = col + 1; c > 0; c = (c - 1) / 26) out.prepend(QChar('A' + (c - 1) % 26));
    return out;
}

}  // namespace orva::workbook
