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

// The container of an .xls file and its workbook stream, released together.
struct Container {
    Unref<GsfInput> file;
    Unref<GsfInfile> ole;
    Unref<GsfInput> book;
};

// Opens the workbook stream of the file; the refusal's sentence when it cannot.
std::optional<QString> open_workbook_stream(const QString& path, Container& c) {
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });
    const QByteArray name = QFile::encodeName(path);
    GError* err = nullptr;
    c.file.p = gsf_input_stdio_new(name.constData(), &err);
    if (err) g_error_free(err);
    err = nullptr;
    if (!c.file.p) return QStringLiteral("The file cannot be opened.");
    c.ole.p = gsf_infile_msole_new(c.file.p, &err);
    if (err) g_error_free(err);
    if (!c.ole.p) return QStringLiteral("The file is not an Excel 97-2003 workbook, or it is damaged.");
    c.book.p = gsf_infile_child_by_name(c.ole.p, "Workbook");
    if (!c.book.p) c.book.p = gsf_infile_child_by_name(c.ole.p, "Book");  // the older form of the format
    if (!c.book.p) return QStringLiteral("The file holds no workbook.");
    return std::nullopt;
}

// The workbook's own part: its version, where each sheet starts and the number formats of its
// cell styles; the active tab and the date system go straight to the facts.
struct Globals {
    bool biff8 = true;
    std::vector<Sheet> sheets;
    QHash<int, QString> formats;  // number formats the file defines, by id
    std::vector<int> xf_formats;  // the number format of each cell style, in file order
};

void read_global_record(const Records& rec, Globals& g, StreamFacts& facts) {
    const quint8* d = rec.data.data();
    const quint8* end = d + rec.data.size();
    if (rec.type == WINDOW1 && rec.data.size() >= 12) {
        facts.active_tab = u16(d + 10);
    } else if (rec.type == DATEMODE && rec.data.size() >= 2) {
        facts.date1904 = u16(d) != 0;
    } else if (rec.type == XF && rec.data.size() >= 4) {
        g.xf_formats.push_back(u16(d + 2));
    } else if (rec.type == FORMAT && rec.data.size() >= 3) {
        if (g.biff8 && rec.data.size() >= 5) g.formats.insert(u16(d), chars_of(d + 5, end, u16(d + 2), (d[4] & 1) != 0));
        else g.formats.insert(u16(d), chars_of(d + 3, end, d[2], false));
    } else if (rec.type == BOUNDSHEET && rec.data.size() >= 8) {
        Sheet s;
        s.offset = u32(d);
        const int chars = d[6];
        if (g.biff8 && rec.data.size() >= 9) s.name = chars_of(d + 8, end, chars, (d[7] & 1) != 0);
        else s.name = chars_of(d + 7, end, chars, false);
        g.sheets.push_back(s);
    }
}

// Whether a cell style shows dates, worked out once per style.
class DateStyles {
public:
    explicit DateStyles(const Globals& g) : g_(g), known_(g.xf_formats.size(), -1) {}
    bool shows_date(int xf) {
        if (xf < 0 || size_t(xf) >= g_.xf_formats.size()) return false;
        signed char& known = known_[size_t(xf)];
        if (known < 0) {
            const int id = g_.xf_formats[size_t(xf)];
            // The built-in date and time formats; the others are named by the file.
            const bool builtin = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
            known = builtin || (g_.formats.contains(id) && is_date_format(g_.formats.value(id))) ? 1 : 0;
        }
        return known == 1;
    }

private:
    const Globals& g_;
    std::vector<signed char> known_;
};

// Reading the active sheet's part: how deep in nested parts (a chart inside the sheet brings a part
// of its own) and the formula whose text result comes next, in a record of its own.
struct SheetPass {
    int depth = 1;
    int pending = -1;
};

void read_dimensions(const Records& rec, StreamFacts& facts) {
    const quint8* d = rec.data.data();
    const size_t len = rec.data.size();
    if (len >= 14) {
        facts.rows = u32(d + 4);
        facts.cols = u16(d + 10);
    } else if (len >= 8) {
        facts.rows = u16(d + 2);
        facts.cols = u16(d + 6);
    }
}

void read_formula(const Records& rec, DateStyles& styles, SheetPass& pass, StreamFacts& facts) {
    const quint8* d = rec.data.data();
    FormulaResult f;
    f.row = u16(d);
    f.col = u16(d + 2);
    f.date_format = styles.shows_date(u16(d + 4));
    const quint8* num = d + 6;
    if (num[6] == 0xFF && num[7] == 0xFF) {
        switch (num[0]) {
        case 0: pass.pending = int(facts.formulas.size()); f.value = QString(); break;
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
}

// The text result of the pending formula.
void read_string(Records& rec, bool biff8, SheetPass& pass, StreamFacts& facts) {
    const quint8* d = rec.data.data();
    const size_t len = rec.data.size();
    const int chars = u16(d);
    QString text;
    if (biff8 && len >= 3) {
        int used = 0;
        text = chars_of(d + 3, d + len, chars, (d[2] & 1) != 0, &used);
        // A long text goes on in CONTINUE records, each opening with its own width flag.
        while (text.size() < chars && rec.next() && rec.type == CONTINUE && !rec.data.empty())
            text += chars_of(rec.data.data() + 1, rec.data.data() + rec.data.size(), chars - int(text.size()),
                             (rec.data[0] & 1) != 0);
        if (rec.type == BOF) ++pass.depth;
        if (rec.type == END_OF_FILE) --pass.depth;
    } else {
        text = chars_of(d + 2, d + len, chars, false);
    }
    facts.formulas[size_t(pass.pending)].value = text;
    pass.pending = -1;
}

// The active sheet's part, from its own BOF on: its size and its formulas' results.
void read_active_part(Records& rec, const Globals& g, StreamFacts& facts) {
    DateStyles styles(g);
    SheetPass pass;
    while (pass.depth > 0 && rec.next()) {
        const size_t len = rec.data.size();
        switch (rec.type) {
        case BOF: ++pass.depth; break;
        case END_OF_FILE: --pass.depth; break;
        case DIMENSIONS:
            if (pass.depth == 1) read_dimensions(rec, facts);
            break;
        case FORMULA:
            pass.pending = -1;
            if (pass.depth == 1 && len >= 14) read_formula(rec, styles, pass, facts);
            break;
        case STRING:
            if (pass.pending >= 0 && len >= 2) read_string(rec, g.biff8, pass, facts);
            break;
        default: break;
        }
    }
}

}  // namespace

std::optional<StreamFacts> read_stream_facts(const QString& path, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<StreamFacts> {
        if (error) *error = why;
        return std::nullopt;
    };
    Container container;
    if (auto why = open_workbook_stream(path, container)) return fail(*why);

    Records rec(container.book.p);
    StreamFacts facts;
    Globals g;
    if (!rec.next() || rec.type != BOF || rec.data.size() < 4) return fail(QStringLiteral("The workbook stream is damaged."));
    g.biff8 = u16(rec.data.data()) == 0x0600;
    while (rec.next() && rec.type != END_OF_FILE) read_global_record(rec, g, facts);
    if (g.sheets.empty()) return fail(QStringLiteral("The workbook holds no sheet."));
    facts.sheet_count = int(g.sheets.size());
    if (facts.active_tab < 0 || facts.active_tab >= int(g.sheets.size())) facts.active_tab = 0;
    const Sheet& active = g.sheets[size_t(facts.active_tab)];
    facts.sheet_name = active.name;

    if (!rec.seek(active.offset) || !rec.next() || rec.type != BOF) return fail(QStringLiteral("The active sheet cannot be read."));
    read_active_part(rec, g, facts);
    return facts;
}

}  // namespace orva::workbook::xls
