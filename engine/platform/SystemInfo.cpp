/*
 * Gathers facts about a Linux machine from uname, /proc, /sys and sysconf, and serves them through
 * static getters and setters. machine() runs readMachine once and keeps the result for the life of
 * the process; SystemInfoState copies that result into a module of the runtime. Getters and
 * setters go through state(), so they touch the current runtime's copy and leave the machine's own
 * facts unchanged. A runtime therefore has to be current before they are called.
 */
#include "engine/platform/SystemInfo.h"

#include "engine/core/Runtime.h"

#include <fmt/format.h>

#include <sys/utsname.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <thread>

namespace engine {
namespace {

// The graphics fields are not filled by readMachine, so they hold these defaults until a setter
// changes them.
struct Facts {
    std::string deviceModel, deviceName, deviceUniqueIdentifier, operatingSystem, processorType;
    std::string graphicsDeviceName = "None", graphicsDeviceType = "None";
    int processorCount = 1, processorFrequency = 0, systemMemorySize = 0;
    int graphicsMemorySize = 0, graphicsShaderLevel = 0, maxTextureSize = 0;
};

// Strips double quotes as well as white space from both ends, because os-release quotes its
// values. Text made only of such characters gives an empty string.
std::string trim(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n\"");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n\"");
    return s.substr(b, e - b + 1);
}

// A file that is missing or unreadable gives an empty string, which callers take as "not known"
// and answer with their next source.
std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return trim(line);
}

// The value after "key" and a colon or an equals sign in a "key: value" or "key=value" file.
std::string fieldOf(const char* path, std::string_view key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The key has to start the line, and the first matching line with a separator wins; for
        // /proc/cpuinfo that is the first processor listed.
        if (line.rfind(key, 0) != 0) continue;
        const auto sep = line.find_first_of(":=", key.size());
        // Only white space or quotes may stand between key and separator. "model name\t: X"
        // matches the key "model name", but not the key "model", since "name" is left over before
        // the colon.
        if (sep == std::string::npos || trim(line.substr(key.size(), sep - key.size())).size()) continue;
        return trim(line.substr(sep + 1));
    }
    return {};
}

// 64-bit FNV-1a with a caller-chosen starting value. The bytes are taken as unsigned so that those
// from 0x80 up are not sign-extended before the xor.
std::uint64_t fnv1a(std::string_view text, std::uint64_t basis) {
    std::uint64_t h = basis;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

Facts readMachine() {
    Facts f;
    utsname u{};
    const bool haveUname = ::uname(&u) == 0;
    const std::string machine = haveUname ? u.machine : "unknown";

    const std::string vendor = firstLine("/sys/class/dmi/id/sys_vendor");
    const std::string product = firstLine("/sys/class/dmi/id/product_name");
    // With both texts present they are joined by a space; with one missing the other stands alone,
    // and with neither the machine architecture from uname is used.
    f.deviceModel = trim(vendor.empty() ? product : (product.empty() ? vendor : vendor + " " + product));
    if (f.deviceModel.empty()) f.deviceModel = machine;

    f.deviceName = haveUname ? u.nodename : "localhost";

    // The machine id itself should not leave the machine: derive an application-specific id.
    std::string id = firstLine("/etc/machine-id");
    if (id.empty()) id = firstLine("/var/lib/dbus/machine-id");
    // Without a machine id the identifier rests on host name and model, so it changes when the
    // host is renamed. Both fields must be set before this point.
    if (id.empty()) id = f.deviceName + "|" + f.deviceModel;
    // Two 64-bit hashes with different starting values, and the prefix on opposite sides, give 16
    // + 16 = 32 hex digits. Changing the text or either start value changes the identifier of
    // every machine.
    f.deviceUniqueIdentifier = fmt::format("{:016x}{:016x}", fnv1a("trimlands|" + id, 0xCBF29CE484222325ull),
                                           fnv1a(id + "|trimlands", 0x84222325CBF29CE4ull));

    const std::string pretty = fieldOf("/etc/os-release", "PRETTY_NAME");
    const std::string kernel = haveUname ? fmt::format("{0} {1}", u.sysname, u.release) : "Linux";
    f.operatingSystem = pretty.empty() ? kernel : fmt::format("{0} ({1})", kernel, pretty);

    // hardware_concurrency may return 0 when the count is not known, hence the lower bound of 1.
    f.processorCount = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    f.processorType = fieldOf("/proc/cpuinfo", "model name");
    if (f.processorType.empty()) f.processorType = machine;
    if (const std::string khz = firstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        !khz.empty()) {
        // The cpufreq file counts in kHz: 4200000 becomes 4200 MHz. The maximum frequency is
        // preferred to the "cpu MHz" line, which can vary with load.
        f.processorFrequency = static_cast<int>(std::stoll(khz) / 1000);
    } else if (const std::string mhz = fieldOf("/proc/cpuinfo", "cpu MHz"); !mhz.empty()) {
        f.processorFrequency = static_cast<int>(std::stod(mhz));
    }

    if (const std::string total = fieldOf("/proc/meminfo", "MemTotal"); !total.empty()) {
        // stoll stops at the blank before "kB", and the division rounds down: 16318384 / 1024
        // gives 15935 MB.
        f.systemMemorySize = static_cast<int>(std::stoll(total) / 1024);  // "16318384 kB"
    } else {
        // sysconf returns -1 for a value it cannot tell, so both are checked. The product is
        // formed in long long before dividing: 4194304 pages of 4096 bytes give 16384 MB.
        const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && size > 0)
            f.systemMemorySize = static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
    }
    return f;
}

const Facts& machine() {
    // The static is initialised once, even when several threads arrive together. The catch lets
    // initialisation complete; an escaping exception would make the next call read the machine
    // again.
    static const Facts facts = [] {
        try {
            return readMachine();
        } catch (const std::exception&) {
            // An unreadable number in /proc or /sys: keep what the defaults say.
            Facts f;
            f.deviceModel = f.deviceName = f.processorType = "unknown";
            f.operatingSystem = "Linux";
            f.deviceUniqueIdentifier = std::string(32, '0');
            f.processorCount = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
            return f;
        }
    }();
    return facts;
}

struct SystemInfoState : RuntimeModule {
    Facts facts = machine();
};

Facts& state() { return Runtime::current().module<SystemInfoState>().facts; }

}  // namespace

std::string SystemInfo::deviceModel() { return state().deviceModel; }
std::string SystemInfo::deviceName() { return state().deviceName; }
std::string SystemInfo::deviceUniqueIdentifier() { return state().deviceUniqueIdentifier; }
std::string SystemInfo::operatingSystem() { return state().operatingSystem; }
int SystemInfo::processorCount() { return state().processorCount; }
int SystemInfo::processorFrequency() { return state().processorFrequency; }
std::string SystemInfo::processorType() { return state().processorType; }
int SystemInfo::systemMemorySize() { return state().systemMemorySize; }
std::string SystemInfo::graphicsDeviceName() { return state().graphicsDeviceName; }
std::string SystemInfo::graphicsDeviceType() { return state().graphicsDeviceType; }
int SystemInfo::graphicsMemorySize() { return state().graphicsMemorySize; }
int SystemInfo::graphicsShaderLevel() { return state().graphicsShaderLevel; }
int SystemInfo::maxTextureSize() { return state().maxTextureSize; }

void SystemInfo::setDeviceModel(std::string v) { state().deviceModel = std::move(v); }
void SystemInfo::setDeviceName(std::string v) { state().deviceName = std::move(v); }
void SystemInfo::setDeviceUniqueIdentifier(std::string v) { state().deviceUniqueIdentifier = std::move(v); }
void SystemInfo::setOperatingSystem(std::string v) { state().operatingSystem = std::move(v); }
void SystemInfo::setProcessorCount(int v) { state().processorCount = v; }
void SystemInfo::setProcessorFrequency(int v) { state().processorFrequency = v; }
void SystemInfo::setProcessorType(std::string v) { state().processorType = std::move(v); }
void SystemInfo::setSystemMemorySize(int v) { state().systemMemorySize = v; }
void SystemInfo::setGraphicsDeviceName(std::string v) { state().graphicsDeviceName = std::move(v); }
void SystemInfo::setGraphicsDeviceType(std::string v) { state().graphicsDeviceType = std::move(v); }
void SystemInfo::setGraphicsMemorySize(int v) { state().graphicsMemorySize = v; }
void SystemInfo::setGraphicsShaderLevel(int v) { state().graphicsShaderLevel = v; }
void SystemInfo::setMaxTextureSize(int v) { state().maxTextureSize = v; }
// Replaces the whole record, so graphics values set earlier also return to "None" and zero and
// have to be set again.
void SystemInfo::resetOverrides() { state() = machine(); }

}  // namespace engine
