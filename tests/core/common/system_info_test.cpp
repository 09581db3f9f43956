// The device page's probes: the parsers of the kernel's files and the fallbacks.
#include "core/common/system_info.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace orva::system_info;

// The 32 hex digits are cut into groups of 8, 4, 4, 4 and 12; a trailing newline is dropped and
// capitals become small letters.
TEST(SystemInfo, MachineIdIsWrittenAsAUuid) {
    EXPECT_EQ(uuid_from_machine_id("4c4c4544004a4d10804bb4c04f4d3332\n"), "4c4c4544-004a-4d10-804b-b4c04f4d3332");
    EXPECT_EQ(uuid_from_machine_id("4C4C4544004A4D10804BB4C04F4D3332"), "4c4c4544-004a-4d10-804b-b4c04f4d3332");
    // Empty text, a word, 31 digits and a letter outside the hex range all give an empty string.
    for (const char* bad : {"", "uninitialized", "4c4c4544004a4d10804bb4c04f4d333", "zc4c4544004a4d10804bb4c04f4d3332"})
        EXPECT_EQ(uuid_from_machine_id(bad), "") << bad;
}

TEST(SystemInfo, HardwareAddressFillsTheLastTwelveDigits) {
    EXPECT_EQ(uuid_from_mac(0x001a2b3c4d5eULL), "00000000-0000-0000-0000-001a2b3c4d5e");
    // Only 48 bits count.
    EXPECT_EQ(uuid_from_mac(0xff0000000000ffULL), "00000000-0000-0000-0000-0000000000ff");
}

TEST(SystemInfo, DeviceIdentifierIsAlwaysAUuid) {
    // The value depends on the machine, so only its form is checked: 32 digits and 4 hyphens make
    // 36 characters.
    const QString id = get_bios_uuid();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id.count('-'), 4);
}

TEST(SystemInfo, ProcessorFromCpuinfo) {
    const QString intel =
        "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
        "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n\n"
        "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
        "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n";
    // The text lists two processors but the result has 12 cores: the count comes from the
    // argument, not from the text.
    const CpuInfo cpu = cpu_info_from(intel, "x86_64", 12);
    EXPECT_EQ(cpu.name, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(cpu.identifier, "GenuineIntel Family 6 Model 158 Stepping 10");
    EXPECT_EQ(cpu.cores, 12);

    const CpuInfo bare = cpu_info_from("processor : 0\n", "aarch64", 0);
    EXPECT_EQ(bare.name, "aarch64");
    EXPECT_EQ(bare.identifier, "N/A");
    // A count of zero is raised to one.
    EXPECT_EQ(bare.cores, 1);
    EXPECT_EQ(cpu_info_from("", "", 4).name, "Unknown Processor");
}

TEST(SystemInfo, MemoryFromMeminfo) {
    // Sixteen times 1073741824 bytes.
    EXPECT_EQ(ram_info_from("MemTotal:       16777216 kB\nMemFree:  100 kB\n"), "16.00 GB");
    // 16303460 kB divided by 1048576 is 15.548, shown as 15.55.
    EXPECT_EQ(ram_info_from("MemTotal:       16303460 kB\n"), "15.55 GB");
    EXPECT_EQ(ram_info_from("MemFree:  100 kB\n"), "N/A");
    EXPECT_EQ(ram_info_from("MemTotal: lots\n"), "N/A");
    EXPECT_EQ(ram_info_from(""), "N/A");
}

TEST(SystemInfo, NineRowsInTheirOrder) {
    const auto rows = device_rows();
    QStringList labels;
    for (const auto& [label, value] : rows) labels << label;
    // The order matters, as the checks below pick rows 5 and 8 by position.
    EXPECT_EQ(labels, (QStringList{"Device Hostname", "Operating System", "System Architecture", "Processor (CPU)",
                                   "CPU ID / Identifier", "CPU Core Count", "Physical RAM", "Device UUID", "Runtime Version"}));
    EXPECT_TRUE(rows[5].second.endsWith(" Cores"));
    EXPECT_EQ(rows[8].second, QString::fromLatin1(qVersion()));
}
