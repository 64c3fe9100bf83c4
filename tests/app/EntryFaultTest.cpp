/*
 * Checks that a fault raised in the middle of the entry still leaves every program-wide object
 * released and the console's buffer restored. FaultingDos wraps the simulated PC's DOS layer and
 * passes each call on unchanged, except Open, which raises a fault. The test installs the wrapper
 * in place of the PC's own layer, runs ToolMain with /NR and catches the RunEnd that ends the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PcFixture.h"
#include "app/ArgList.h"
#include "app/ConsoleStream.h"
#include "base/Console.h"
#include "firmware/FirmwareInfo.h"
#include "host/RunEnd.h"
#include "hw/HardwareAccess.h"

namespace {

// The PC's DOS layer, with a fault raised when the package is opened.
class FaultingDos : public platform::Dos {
public:
    explicit FaultingDos(platform::Dos& inner) : inner_(inner) {}
    const char* ProgramPath() override { return inner_.ProgramPath(); }
    // Has no return statement and relies on RaiseFault not coming back; the test expects the run
    // to end here as a host::RunEnd of kind Fault.
    platform::File* Open(const char*, const char*) override { host::RaiseFault("fault while opening"); }
    platform::File* CreateUnique(char* path, size_t size) override { return inner_.CreateUnique(path, size); }
    bool Rename(const char* from, const char* to) override { return inner_.Rename(from, to); }
    bool Remove(const char* path) override { return inner_.Remove(path); }
    void WriteStdout(const char* text, size_t count) override { inner_.WriteStdout(text, count); }
    uint16_t StdoutDeviceInfo() override { return inner_.StdoutDeviceInfo(); }
    int RunCommand(const char* command) override { return inner_.RunCommand(command); }
    void Exit(int status) override { inner_.Exit(status); }

private:
    platform::Dos& inner_;
};

// A fault ending the run inside the entry still releases what the entry
// had created and gives the console stream its buffer back.
TEST_F(PcFixture, FaultInsideTheEntryReleasesTheProgramObjects) {
    Start(sim::DemoBoard());
    // Every call but Open still reaches the PC's real DOS layer, so the banner and path line print
    // normally before the package is opened.
    FaultingDos faulting(rig->pc->Dos());
    platform::Services services = rig->pc->Services();
    services.dos = &faulting;
    platform::Install(services);
    // Saved before the run so the last check can confirm the entry put this exact buffer back.
    StreamBuffer* console = Console().rdbuf();

    std::string program = "C:\\TOOLS\\TOLVEX.EXE";
    std::string noReboot = "/NR";
    // argv ends with a null pointer as in C; argc is 2, counting only the program path and /NR.
    std::vector<char*> argv = {program.data(), noReboot.data(), nullptr};
    bool faulted = false;
    try {
        ToolMain(2, argv.data());
    } catch (const host::RunEnd& end) {
        faulted = end.kind == host::EndKind::Fault;
    }
    EXPECT_TRUE(faulted);
    // The expected output stops at the package path line: nothing more is printed once Open
    // faults.
    EXPECT_EQ(rig->out.str(), "Tolvex v1.0.24\n\rPackFilePath=C:\\TOOLS\\TOLVEX.EXE\n");
    EXPECT_EQ(TheArgList, nullptr);
    EXPECT_EQ(TheHardware, nullptr);
    EXPECT_EQ(TheConsoleStream, nullptr);
    EXPECT_EQ(TheFirmwareInfo, nullptr);
    EXPECT_EQ(Console().rdbuf(), console);
}

} // namespace
