// What the device page shows about this computer: host, system, processor, memory and a device
// identifier, read from the kernel's own files with fallbacks; nothing here raises.
#pragma once
#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace orva::system_info {

struct CpuInfo {
    QString name;
    QString identifier;
    int cores = 1;
};

// The device identifier: the machine id, else the hardware address as a UUID, else a random
// multicast address in its place.
QString get_bios_uuid();
CpuInfo get_cpu_info();
// Total physical memory as "15.54 GB", or "N/A".
QString get_ram_info();

QString host_name();
// "Linux 6.1.0-18-amd64 (#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1)": name, release and version.
QString operating_system();
QString architecture();
QString runtime_version();

// The nine rows of the device page, label and value, in their order.
std::vector<std::pair<QString, QString>> device_rows();

// ---- the parsers behind the probes, for tests

// A machine-id file's 32 hexadecimal digits written 8-4-4-4-12; empty when the text is not one.
QString uuid_from_machine_id(const QString& text);
// A 48-bit hardware address as a 128-bit number: twenty zero digits, then the address.
QString uuid_from_mac(quint64 mac48);
// From /proc/cpuinfo text; an empty name falls back to `description`, then "Unknown Processor";
// an empty identifier reads "N/A"; the count is `logical_count`, at least 1.
CpuInfo cpu_info_from(const QString& cpuinfo, const QString& description, int logical_count);
// From /proc/meminfo text: MemTotal in gigabytes of 1073741824 bytes, two decimals, " GB"; else "N/A".
QString ram_info_from(const QString& meminfo);

}  // namespace orva::system_info
