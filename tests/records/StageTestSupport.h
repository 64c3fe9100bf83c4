/*
 * Gives each stage-log test its own machine: SetUp pins the time zone to UTC, makes a fresh host
 * folder named after the suite, test and process id, maps that folder as drive C:, and installs
 * the DOS services and the fixed clock as the platform services. TearDown undoes this in reverse
 * order. Tests drive the StageLog, which works on the buffer of the LogHolder it points to.
 * HandOver swaps in hand-made bytes, and Held and Walked copy the buffer back out. ReadHost and
 * Fixture read the report and the expected file as raw bytes, so the comparisons are exact.
 */
#pragma once
// The stage-check log on the simulated PC: a fixed clock (in UTC), the DOS
// layer with drive C: on a fresh host folder, and a log held in a LogHolder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/Clocks.h"
#include "host/dos/DosServices.h"
#include "platform/Platform.h"
#include "records/StageLog.h"

using Bytes = std::vector<uint8_t>;

class StageTest : public ::testing::Test {
protected:
    // 2026-03-01 10:00:00 UTC.
    static constexpr int32_t T0 = 1772359200;

    void SetUp() override {
        // tzset makes the C library pick up the TZ just set, so times from the fixed clock are
        // formatted as UTC whatever zone the machine is in.
        setenv("TZ", "UTC", 1);
        tzset();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep apart the folders of different tests and of parallel
        // runs; remove_all then clears a folder left by a run that ended before TearDown.
        folder = std::filesystem::temp_directory_path() / ("tolvex-stage-" + std::string(info->test_suite_name()) +
                                                           "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        host::DosConfig config;
        config.drives['C'] = folder.string();
        host::HostConsole console;
        console.out = &out;
        console.in = &in;
        dos = std::make_unique<host::DosServices>(config, console);
        platform::Services services;
        services.dos = dos.get();
        services.clock = &clock;
        // Services holds only raw pointers to dos and clock, so it is installed only after both
        // exist.
        platform::Install(services);
    }

    void TearDown() override {
        log.Release();
        // Empty services go in before dos is reset, so the platform never points at a destroyed
        // DosServices.
        platform::Install(platform::Services{});
        dos.reset();
        std::filesystem::remove_all(folder);
    }

    // Hands the log a buffer holding exactly these bytes.
    void HandOver(const Bytes& bytes) {
        // Release runs before the holder's Buffer and Length are overwritten, so the log lets go
        // of the buffer it had before it is handed the new one.
        log.Release();
        holder.Buffer = AllocateLog(static_cast<int32_t>(bytes.size()));
        holder.Length = static_cast<int32_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), holder.Buffer);
    }

    // The whole buffer the holder holds.
    Bytes Held() const { return Bytes(holder.Buffer, holder.Buffer + holder.Length); }
    // The walked part of the log.
    Bytes Walked() const { return Bytes(holder.Buffer, holder.Buffer + log.TotalSize()); }

    std::string ReadHost(const std::string& name) const {
        // Binary mode keeps the CR LF line ends exactly as written, so they reach the
        // byte-for-byte comparison unchanged.
        std::ifstream file(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static std::string Fixture(const std::string& name) {
        std::ifstream file(std::string(TOLVEX_SOURCE_DIR) + "/tests/records/fixtures/" + name, std::ios::binary);
        // A missing fixture fails the test here and yields an empty string, so the comparison that
        // follows fails as well.
        EXPECT_TRUE(file.good()) << name;
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    host::FixedClock clock{T0};
    std::filesystem::path folder;
    std::ostringstream out;
    std::istringstream in;
    std::unique_ptr<host::DosServices> dos;
    LogHolder holder;
    // Members are built in declaration order, so holder exists before log takes its address, and
    // log is destroyed before holder.
    StageLog log{&holder};
};

// Reads a 32-bit little-endian value with byte 0 lowest and reinterprets it as signed; bytes 01 00
// 00 80 give 80000001h, a negative value.
inline int32_t ReadTime(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}
