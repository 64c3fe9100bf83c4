// Micro-benchmarks of the staging tool's hot loops on the simulated PC: the
// file interface's byte reads, the image block scan and the Place_Offset
// search over a package-sized file (and over a file of nothing but '$', where
// every byte starts a candidate), and the ROM search for the firmware
// information block. They report times; nothing here checks them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/ImageCheck.h"
#include "app/PlaceOffset.h"
#include "base/Create.h"
#include "host/dos/DosServices.h"
#include "hw/HardwareAccess.h"
#include "platform/Platform.h"
#include "sim/SimPc.h"
#include "sim/board/BoardFile.h"
#include "sim/firmware/FirmwareInstall.h"
#include "sim/firmware/NvramStore.h"
#include "text/String.h"

namespace {

namespace fs = std::filesystem;

enum class Fill { Random, Dollars };

// A folder mapped as drive C: holding PACKAGE.BIN: random bytes (every
// 256th one a '$', so that the scans meet candidates) or '$' throughout,
// and, near the end, a Place_Offset record.
class PackageDrive {
public:
    explicit PackageDrive(size_t size, Fill fill = Fill::Random) {
        folder_ =
            fs::temp_directory_path() / ("tolvex-bench-" + std::to_string(::getpid()) + "-" + std::to_string(size));
        fs::create_directories(folder_);
        std::vector<uint8_t> bytes(size);
        std::mt19937 random(1);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        for (size_t i = 0; i < size; i += fill == Fill::Dollars ? 1 : 256) bytes[i] = '$';
        PlaceOffsetRecord record = OwnPlaceOffsetRecord();
        if (size >= 2 * PlaceOffsetRecord::Size)
            std::copy_n(record.Bytes, PlaceOffsetRecord::Size, bytes.end() - 2 * PlaceOffsetRecord::Size);
        std::ofstream(folder_ / "PACKAGE.BIN", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        config_.drives = {{'C', folder_.string()}};
        console_.out = &out_;
        dos_ = std::make_unique<host::DosServices>(config_, console_);
    }
    ~PackageDrive() {
        dos_.reset();
        fs::remove_all(folder_);
    }
    std::unique_ptr<platform::File> Open() {
        return std::unique_ptr<platform::File>(dos_->Open("C:\\PACKAGE.BIN", "rb"));
    }

private:
    fs::path folder_;
    host::DosConfig config_;
    host::HostConsole console_;
    std::ostringstream out_;
    std::unique_ptr<host::DosServices> dos_;
};

void GetByteToEnd(benchmark::State& state) {
    PackageDrive drive(static_cast<size_t>(state.range(0)));
    std::unique_ptr<platform::File> file = drive.Open();
    for (auto _ : state) {
        file->Seek(0, platform::SeekFrom::Start);
        unsigned sum = 0;
        for (int c = file->GetByte(); c >= 0; c = file->GetByte()) sum += static_cast<unsigned>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(GetByteToEnd)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void CheckImageScan(benchmark::State& state, Fill fill) {
    PackageDrive drive(static_cast<size_t>(state.range(0)), fill);
    std::unique_ptr<platform::File> file = drive.Open();
    const String model("DEMO-B450M");
    for (auto _ : state) benchmark::DoNotOptimize(CheckImage(*file, 1, 0, model));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(CheckImageScan, random, Fill::Random)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CheckImageScan, dollars, Fill::Dollars)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void FindPlaceOffsetScan(benchmark::State& state, Fill fill) {
    PackageDrive drive(static_cast<size_t>(state.range(0)), fill);
    std::unique_ptr<platform::File> file = drive.Open();
    for (auto _ : state) {
        PlaceOffsetRecord record;
        benchmark::DoNotOptimize(FindPlaceOffset(*file, record));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(FindPlaceOffsetScan, random, Fill::Random)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindPlaceOffsetScan, dollars, Fill::Dollars)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The firmware information reader's search: "$CN1368$" in E0000h-FFFFFh of
// the demo board, read through the program's HardwareAccess.
void RomSearch(benchmark::State& state) {
    sim::Board board = sim::DemoBoard();
    std::ostringstream out;
    std::istringstream in;
    sim::SimPcOptions options;
    options.console.out = &out;
    options.console.in = &in;
    sim::SimPc pc(board, options);
    sim::NvramStore store(board.firmware.nvram);
    sim::InstallFirmware(pc, store);
    platform::Install(pc.Services());
    HardwareAccess* hw = Create<HardwareAccess>();
    for (auto _ : state)
        benchmark::DoNotOptimize(hw->FindInPhys(0xE0000, 0x20000, HardwareAccess::Occurrence(0), "$CN1368$", 8));
    state.SetBytesProcessed(state.iterations() * 0x20000);
    Destroy(hw);
    platform::Install(platform::Services());
}
BENCHMARK(RomSearch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
