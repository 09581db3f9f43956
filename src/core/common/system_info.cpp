/*
 * Gathers what the device page shows about the machine. Functions that take text or numbers do the
 * parsing and choose fallbacks, while thin wrappers read /proc, uname, the network interfaces and
 * Qt and pass the results to them. A probe that fails gives an empty value, which the next step
 * replaces with a fallback, so no error travels upward. The calls share no mutable state, need no
 * order and probe the system again each time; device_rows joins them into label and value pairs.
 */
#include "core/common/system_info.h"

#include <QFile>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <sys/utsname.h>

namespace orva::system_info {

namespace {

// An unreadable file and an empty one both give empty text, so callers need one test for either.
QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    // Reads to the end rather than by size, since files under /proc commonly report a size of
    // zero.
    return QString::fromUtf8(f.readAll());
}

// The value of the first "key : value" line of a /proc file whose key matches.
QString field(const QString& text, const QString& key) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        // The whole trimmed key must match, so a search for "model" passes over "model name". The
        // value starts after the first colon, and any later colons stay in it.
        if (line.left(colon).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(colon + 1).trimmed();
    }
    return {};
}

struct Uname {
    QString sysname, release, version, machine;
};

// When the call fails all four texts stay empty, which operating_system and architecture take as
// the sign to ask Qt instead.
Uname uname_now() {
    Uname u;
    struct utsname buf {};
    if (::uname(&buf) == 0) {
        u.sysname = QString::fromLocal8Bit(buf.sysname);
        u.release = QString::fromLocal8Bit(buf.release);
        u.version = QString::fromLocal8Bit(buf.version);
        u.machine = QString::fromLocal8Bit(buf.machine);
    }
    return u;
}

}  // namespace

QString uuid_from_machine_id(const QString& text) {
    const QString hex = text.trimmed().toLower();
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    // Anything but exactly 32 hexadecimal digits is refused, which lets get_bios_uuid go on to its
    // next source when a file is absent, empty or holds other text.
    if (!re.match(hex).hasMatch()) return {};
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}

QString uuid_from_mac(quint64 mac48) {
    // Masks to 48 bits, then pads with zeros to 32 digits: 0x001122334455 ends as
    // 00000000-0000-0000-0000-001122334455.
    const QString hex = QStringLiteral("%1").arg(mac48 & 0xFFFFFFFFFFFFULL, 32, 16, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}

// The sources are tried from the most lasting to the least, and the first usable one wins.
// Changing their order would change the identifier a machine reports.
QString get_bios_uuid() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const QString id = uuid_from_machine_id(read_text(QString::fromLatin1(path)));
        if (!id.isEmpty()) return id;
    }
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.flags() & QNetworkInterface::IsLoopBack) continue;
        QString hw = iface.hardwareAddress().remove(QLatin1Char(':'));
        bool ok = false;
        const quint64 mac = hw.toULongLong(&ok, 16);
        // Twelve digits are exactly 48 bits. This drops interfaces with no address, those with
        // longer hardware addresses, and those reporting all zeros.
        if (ok && hw.size() == 12 && mac != 0) return uuid_from_mac(mac);
    }
    // No readable address: a random one with the multicast bit set, so it can never be a real card's.
    return uuid_from_mac((QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFULL) | 0x010000000000ULL);
}

CpuInfo cpu_info_from(const QString& cpuinfo, const QString& description, int logical_count) {
    CpuInfo info;
    info.name = field(cpuinfo, QStringLiteral("model name"));
    if (info.name.isEmpty()) info.name = field(cpuinfo, QStringLiteral("Hardware"));
    const QString vendor = field(cpuinfo, QStringLiteral("vendor_id"));
    const QString family = field(cpuinfo, QStringLiteral("cpu family"));
    const QString model = field(cpuinfo, QStringLiteral("model"));
    const QString stepping = field(cpuinfo, QStringLiteral("stepping"));
    // Family and model must both be present for the composed form, such as "GenuineIntel Family 6
    // Model 158 Stepping 10". A missing vendor reads "CPU" and a missing stepping "0"; without
    // family or model the "Serial" line is used.
    if (!family.isEmpty() && !model.isEmpty()) {
        info.identifier = QStringLiteral("%1 Family %2 Model %3 Stepping %4")
                              .arg(vendor.isEmpty() ? QStringLiteral("CPU") : vendor, family, model,
                                   stepping.isEmpty() ? QStringLiteral("0") : stepping)
                              .trimmed();
    } else {
        info.identifier = field(cpuinfo, QStringLiteral("Serial"));
    }
    if (info.name.isEmpty()) info.name = description.trimmed();
    if (info.name.isEmpty()) info.name = QStringLiteral("Unknown Processor");
    if (info.identifier.isEmpty()) info.identifier = QStringLiteral("N/A");
    // This is a count of logical processors, so one with two threads per core counts twice.
    info.cores = logical_count > 0 ? logical_count : 1;
    return info;
}

CpuInfo get_cpu_info() {
    return cpu_info_from(read_text(QStringLiteral("/proc/cpuinfo")), uname_now().machine, QThread::idealThreadCount());
}

QString ram_info_from(const QString& meminfo) {
    // "MemTotal:       16303460 kB"
    const QString value = field(meminfo, QStringLiteral("MemTotal"));
    // Skipping empty parts keeps repeated blanks from shifting the unit: "16303460 kB" gives the
    // amount at 0 and the unit at 1.
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("N/A");
    bool ok = false;
    const qulonglong amount = parts[0].toULongLong(&ok);
    if (!ok) return QStringLiteral("N/A");
    const QString unit = parts.size() > 1 ? parts[1].toLower() : QString();
    // An amount without the kB unit is taken as bytes. For 16303460 kB, times 1024 and divided by
    // 1073741824 is 15.548, shown as "15.55 GB".
    const double bytes = unit == QLatin1String("kb") ? double(amount) * 1024.0 : double(amount);
    return QString::number(bytes / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
}

QString get_ram_info() { return ram_info_from(read_text(QStringLiteral("/proc/meminfo"))); }

QString host_name() { return QSysInfo::machineHostName(); }

QString operating_system() {
    const Uname u = uname_now();
    if (u.sysname.isEmpty()) return QSysInfo::prettyProductName();
    return QStringLiteral("%1 %2 (%3)").arg(u.sysname, u.release, u.version);
}

QString architecture() {
    const QString machine = uname_now().machine;
    return machine.isEmpty() ? QSysInfo::currentCpuArchitecture() : machine;
}

// qVersion names the Qt library loaded at run time, which may differ from the one the program was
// built against.
QString runtime_version() { return QString::fromLatin1(qVersion()); }

std::vector<std::pair<QString, QString>> device_rows() {
    const QString uuid = get_bios_uuid();
    const CpuInfo cpu = get_cpu_info();
    const QString ram = get_ram_info();
    return {
        {QStringLiteral("Device Hostname"), host_name()},
        {QStringLiteral("Operating System"), operating_system()},
        {QStringLiteral("System Architecture"), architecture()},
        {QStringLiteral("Processor (CPU)"), cpu.name},
        {QStringLiteral("CPU ID / Identifier"), cpu.identifier},
        {QStringLiteral("CPU Core Count"), QStringLiteral("%1 Cores").arg(cpu.cores)},
        {QStringLiteral("Physical RAM"), ram},
        {QStringLiteral("Device UUID"), uuid},
        {QStringLiteral("Runtime Version"), runtime_version()},
    };
}

}  // namespace orva::system_info
