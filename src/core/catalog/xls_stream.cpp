// GLib's headers come first: Qt's keyword macros would otherwise rename their members.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "core/catalog/xls_stream.h"

#include "core/catalog/workbook.h"

#include <QFile>
#include <QHash>
#include <cstring>
#include <mutex>

namespace orva::workbook::xls {

namespace {

// Record types of the binary format.
constexpr quint16 BOF = 0x0809, END_OF_FILE = 0x000A, WINDOW1 = 0x003D, BOUNDSHEET = 0x0085, DIMENSIONS = 0x0200,
                  FORMULA = 0x0006, STRING = 0x0207, CONTINUE = 0x003C, FORMAT = 0x041E, XF = 0x00E0, DATEMODE = 0x0022;

quint16 u16(const quint8* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 u32(const quint8* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

template <class T>
struct Unref {
    T* p = nullptr;
    ~Unref() {
        if (p) g_object_unref(p);
    }
};

// Reads the stream one record at a time.
class Records {
public:
    explicit Records(GsfInput* in) : in_(in) {}
    bool seek(qint64 at) { return gsf_input_seek(in_, gsf_off_t(at), G_SEEK_SET) == FALSE; }
    // False at the end of the stream or on a record that runs past it.
    bool next() {
        const guint8* head = gsf_input_read(in_, 4, nullptr);
        if (!head) return false;
        type = u16(head);
        const quint16 len = u16(head + 2);
        data.resize(len);
        if (len == 0) return true;
        const guint8* body = gsf_input_read(in_, len, nullptr);
        if (!body) return false;
        std::memcpy(data.data(), body, len);
        return true;
    }
    quint16 type = 0;
    std::vector<quint8> data;

private:
    GsfInput* in_;
};

// A string of `chars` characters from `p` (at most `end`), one or two bytes each as `wide` says.
QString chars_of(const quint8* p, const quint8* end, int chars, bool wide, int* used = nullptr) {
    const qint64 room = end - p;
    const int n = int(std::min<qint64>(chars, wide ? room / 2 : room));
    QString out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) out[i] = wide ? QChar(u16(p + 2 * i)) : QChar(p[i]);
    if (used) *used = wide ? 2 * n : n;
    return out;
}

struct Sheet {
    QString name;
    quint32 offset = 0;
};

}  // namespace

std::optional<StreamFacts> read_stream_facts(const QString& path, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<StreamFacts> {
        if (error) *error = why;
        return std::nullopt;
    };
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });
    const QByteArray name = QFile::encodeName(path);
    GError* err = nullptr;
    Unref<GsfInput> file{gsf_input_stdio_new(name.constData(), &err)};
    if (err) g_error_free(err);
    err = nullptr;
    if (!file.p) return fail(QStringLiteral("The file cannot be opened."));
    Unref<GsfInfile> ole{gsf_infile_msole_new(file.p, &err)};
    if (err) g_error_free(err);
    if (!ole.p) return fail(QStringLiteral("The file is not an Excel 97-2003 workbook, or it is damaged."));
    Unref<GsfInput> book{gsf_infile_child_by_name(ole.p, "Workbook")};
    if (!book.p) book.p = gsf_infile_child_by_name(ole.p, "Book");  // the older form of the format
    if (!book.p) return fail(QStringLiteral("The file holds no workbook."));

    Records rec(book.p);
    StreamFacts facts;
    std::vector<Sheet> sheets;
    QHash<int, QString> formats;   // number formats the file defines, by id
    std::vector<int> xf_formats;   // the number format of each cell style, in file order
    bool biff8 = true;
    // The workbook's own part: its version, its window (the active tab) and where each sheet starts.
    if (!rec.next() || rec.type != BOF || rec.data.size() < 4) return fail(QStringLiteral("The workbook stream is damaged."));
    biff8 = u16(rec.data.data()) == 0x0600;
    while (rec.next() && rec.type != END_OF_FILE) {
        const quint8* d = rec.data.data();
        const quint8* end = d + rec.data.size();
        if (rec.type == WINDOW1 && rec.data.size() >= 12) {
            facts.active_tab = u16(d + 10);
        } else if (rec.type == DATEMODE && rec.data.size() >= 2) {
            facts.date1904 = u16(d) != 0;
        } else if (rec.type == XF && rec.data.size() >= 4) {
            xf_formats.push_back(u16(d + 2));
        } else if (rec.type == FORMAT && rec.data.size() >= 3) {
            if (biff8 && rec.data.size() >= 5) formats.insert(u16(d), chars_of(d + 5, end, u16(d + 2), (d[4] & 1) != 0));
            else formats.insert(u16(d), chars_of(d + 3, end, d[2], false));
        } else if (rec.type == BOUNDSHEET && rec.data.size() >= 8) {
            Sheet s;
            s.offset = u32(d);
            const int chars = d[6];
            if (biff8 && rec.data.size() >= 9) s.name = chars_of(d + 8, end, chars, (d[7] & 1) != 0);
            else s.name = chars_of(d + 7, end, chars, false);
            sheets.push_back(s);
        }
    }
    if (sheets.empty()) return fail(QStringLiteral("The workbook holds no sheet."));
    facts.sheet_count = int(sheets.size());
    if (facts.active_tab < 0 || facts.active_tab >= int(sheets.size())) facts.active_tab = 0;
    const Sheet& active = sheets[size_t(facts.active_tab)];
    facts.sheet_name = active.name;

    // Whether a cell style shows dates, worked out once per style.
    std::vector<signed char> date_styles(xf_formats.size(), -1);
    auto shows_date = [&](int xf) {
        if (xf < 0 || size_t(xf) >= xf_formats.size()) return false;
        signed char& known = date_styles[size_t(xf)];
        if (known < 0) {
            const int id = xf_formats[size_t(xf)];
            // The built-in date and time formats; the others are named by the file.
            const bool builtin = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
            known = builtin || (formats.contains(id) && is_date_format(formats.value(id))) ? 1 : 0;
        }
        return known == 1;
    };

    // The active sheet's part: its size and its formulas' results. A text result follows its formula
    // in a record of its own.
    if (!rec.seek(active.offset) || !rec.next() || rec.type != BOF) return fail(QStringLiteral("The active sheet cannot be read."));
    int depth = 1;  // a chart inside the sheet brings a part of its own
    int pending = -1;  // the formula whose text comes next
    while (depth > 0 && rec.next()) {
        const quint8* d = rec.data.data();
        const size_t len = rec.data.size();
        switch (rec.type) {
        case BOF: ++depth; break;
        case END_OF_FILE: --depth; break;
        case DIMENSIONS:
            if (depth != 1) break;
            if (len >= 14) {
                facts.rows = u32(d + 4);
                facts.cols = u16(d + 10);
            } else if (len >= 8) {
                facts.rows = u16(d + 2);
                facts.cols = u16(d + 6);
            }
            break;
        case FORMULA: {
            pending = -1;
            if (depth != 1 || len < 14) break;
            FormulaResult f;
            f.row = u16(d);
            f.col = u16(d + 2);
            f.date_format = shows_date(u16(d + 4));
            const quint8* num = d + 6;
            if (num[6] == 0xFF && num[7] == 0xFF) {
                switch (num[0]) {
                case 0: pending = int(facts.formulas.size()); f.value = QString(); break;
                case 1: f.value = num[2] != 0; break;
                case 3: f.value = QString(); break;
                default: break;  // an error value reads as no value
                }
            } else {
                double v = 0;
                std::memcpy(&v, num, sizeof v);  // little-endian, as the file stores it
                f.value = v;
            }
            facts.formulas.push_back(std::move(f));
            break;
        }
        case STRING: {
            if (pending < 0 || len < 2) break;
            const int chars = u16(d);
            QString text;
            if (biff8 && len >= 3) {
                int used = 0;
                text = chars_of(d + 3, d + len, chars, (d[2] & 1) != 0, &used);
                // A long text goes on in CONTINUE records, each opening with its own width flag.
                while (text.size() < chars && rec.next() && rec.type == CONTINUE && !rec.data.empty())
                    text += chars_of(rec.data.data() + 1, rec.data.data() + rec.data.size(), chars - int(text.size()),
                                     (rec.data[0] & 1) != 0);
                if (rec.type == BOF) ++depth;
                if (rec.type == END_OF_FILE) --depth;
            } else {
                text = chars_of(d + 2, d + len, chars, false);
            }
            facts.formulas[size_t(pending)].value = text;
            pending = -1;
            break;
        }
        default: break;
        }
    }
    return facts;
}

}  // namespace orva::workbook::xls
