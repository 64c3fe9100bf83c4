// Whole runs on the simulated PC: how a run ends, argument 0, the services
// installed for the entry, and the access trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "SimPcRig.h"
#include "sim/Run.h"

namespace {

// The services installed for the run in progress. They are taken back when a run ends, so entries
// call this only while they run.
platform::Services Now() { return platform::Current(); }

// Each case runs on a fresh rig with no arguments. The entry's return value becomes the exit
// status only when nothing else ended the run first.
TEST(RunTest, HowRunsEnd) {
    struct Case {
        const char* what;
        sim::ToolEntry entry;
        host::EndKind ended;
        int status;
        const char* text;
    } cases[] = {
        {"entry returns", [](int, char**) { return 3; }, host::EndKind::Exit, 3, ""},
        {"exit",
         [](int, char**) {
             // Status 1, rather than the 0 returned below, shows that the run ended here and the
             // entry never returned.
             Now().dos->Exit(1);
             return 0;
         },
         host::EndKind::Exit, 1, ""},
        {"restart",
         [](int, char**) {
             // A restart ends the run with status 0, and its text names the reset address
             // FFFF:0000.
             Now().bios->Restart();
             return 0;
         },
         host::EndKind::Restart, 0, "FFFF:0000"},
        {"unimplemented MSR", [](int, char**) -> int { return static_cast<int>(Now().machine->ReadMsr(0x1B)); },
         host::EndKind::Fault, 0, "RDMSR of unimplemented register 0000001Bh"},
        {"FS limit", [](int, char**) -> int { return Now().machine->ReadFs8(0x10000); }, host::EndKind::Fault, 0,
         "outside the FS segment"},
    };
    // The two fault cases touch what the default board lacks: MSR 1Bh is not implemented, and FS
    // offset 10000h lies one past a 64 KiB segment.
    for (const Case& c : cases) {
        SimPcRig sim;
        sim::Outcome outcome = sim::Run(*sim.pc, c.entry, {});
        EXPECT_EQ(outcome.ended, c.ended) << c.what;
        EXPECT_EQ(outcome.status, c.status) << c.what;
        EXPECT_NE(outcome.text.find(c.text), std::string::npos) << c.what << ": " << outcome.text;
        EXPECT_EQ(platform::Current().machine, nullptr) << "services taken back after " << c.what;
    }
}

TEST(RunTest, EntryGetsProgramPathArgumentsAndServices) {
    SimPcRig sim;
    // Input for the pause command the entry runs; a single newline is all it gets, and the outcome
    // counts one pause.
    sim.in.str("\n");
    std::vector<std::string> seen;
    sim::Outcome outcome = sim::Run(*sim.pc,
                                    [&](int argc, char** argv) -> int {
                                        for (int i = 0; i < argc; ++i) seen.push_back(argv[i]);
                                        // The argument vector ends with a null entry, as a C entry
                                        // point expects.
                                        EXPECT_EQ(argv[argc], nullptr);
                                        // The services handed to the entry are bound to this PC's
                                        // machine and clock.
                                        EXPECT_EQ(Now().machine, &sim.pc->Machine());
                                        EXPECT_EQ(Now().clock, &sim.pc->Clock());
                                        Now().dos->RunCommand("pause");
                                        // The flag goes into the BIOS data word at 72h, which is
                                        // checked after the run ends.
                                        Now().bios->SetWarmBootFlag(0x1234);
                                        // Ending the run here is what makes the outcome a restart
                                        // instead of an exit with status 0.
                                        Now().bios->Restart();
                                        return 0;
                                    },
                                    {"/NR", "/ROM:NEW.ROM"});
    // argv[0] is the program path supplied by the run, followed by the given arguments in order.
    EXPECT_EQ(seen, (std::vector<std::string>{"C:\\TOLVEX.EXE", "/NR", "/ROM:NEW.ROM"}));
    EXPECT_EQ(outcome.ended, host::EndKind::Restart);
    EXPECT_EQ(outcome.pauses, 1);
    EXPECT_EQ(sim.pc->Bios().Peek16(0x72), 0x1234);
}

TEST(RunTest, TraceRecordsPortsMemoryAboveOneMiBAndSmis) {
    SimPcRig sim;
    sim::AccessTrace& trace = sim.pc->Trace();
    // Records are kept in the record list until a stream is set.
    trace.enabled = true;
    std::vector<uint32_t> smiEax;
    // Handler for SMIs raised through port B2h. It stores 87h at the address held in EBX, which is
    // read back at the end. Its 2-byte write at FFFFFFFFh would run past 4 GiB and must come back
    // false.
    sim.pc->AttachSmiHandler(0xB2, [&](const platform::SmiRegisters& r, sim::PhysicalMemory& memory) {
        smiEax.push_back(r.eax);
        uint8_t status = 0x87;
        EXPECT_TRUE(memory.WriteBytes(r.ebx, &status, 1));
        EXPECT_FALSE(memory.WriteBytes(0xFFFFFFFF, &status, 2)) << "bad addresses are refused, not followed";
    });
    sim::SimMachine& m = sim.machine();
    // Bit 1 of port 92h opens the A20 gate, so segment FFFFh reaches past 1 MiB instead of
    // wrapping to low memory.
    m.Out8(0x92, 0x02);
    m.LoadFs(0xFFFF);
    m.ReadFs8(0xFFFF); // FFFF0h + FFFFh = 10FFEFh, above 1 MiB
    // Fields are given in the order EAX, EBX, ESI, EDX, matching the trace line. The trace first
    // records the OUT of AL's EFh, then the SMI with all four registers.
    m.OutWithRegisters(platform::SmiRegisters{0xABCDEFEF, 0x2000, 0x3000, 0xB2});
    std::ostringstream text;
    trace.Write(text);
    EXPECT_EQ(text.str(), "OUT8 0092 02\n"
                          "RD8 0010FFEF 00\n"
                          "OUT8 00B2 EF\n"
                          "SMI 00B2 EAX=ABCDEFEF EBX=00002000 ESI=00003000 EDX=000000B2\n");
    EXPECT_EQ(smiEax, std::vector<uint32_t>{0xABCDEFEF});

    std::ostringstream streamed;
    // From here records go to the stream instead of the record list, which stays at the four
    // above.
    trace.stream = &streamed;
    m.In8(0x61);
    EXPECT_EQ(streamed.str(), "IN8 0061 00\n");
    EXPECT_EQ(trace.records.size(), 4u) << "streamed records are not kept";
    uint8_t status = 0;
    // The handler's write at EBX = 2000h must be visible in physical memory after the SMI.
    sim.pc->Memory().ReadBytes(0x2000, &status, 1);
    EXPECT_EQ(status, 0x87);
}

TEST(ClockTest, FixedSteppedAndLocalTime) {
    // SteppedClock returns its start value first, then advances by the step on each call.
    host::SteppedClock stepped(100, 5);
    EXPECT_EQ(stepped.Now(), 100);
    EXPECT_EQ(stepped.Now(), 105);
    host::FixedClock fixed(1767225600); // 2026-01-01 00:00:00 UTC
    EXPECT_EQ(fixed.Now(), 1767225600);

    // TZ is saved so the zone changes below do not reach other tests. tzset makes the restored
    // value take effect.
    const char* before = std::getenv("TZ");
    std::string saved = before != nullptr ? before : "";
    // Local time for the same instant under two zones: UTC midnight reads as 19:00 on the previous
    // day in EST5, five hours behind.
    struct Case {
        const char* zone;
        platform::CalendarTime expected;
    } cases[] = {{"UTC0", {2026, 1, 1, 0, 0, 0}}, {"EST5", {2025, 12, 31, 19, 0, 0}}};
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        platform::CalendarTime t;
        ASSERT_TRUE(fixed.LocalTime(fixed.Now(), t));
        EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
                  std::vector<int>({c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                    c.expected.minute, c.expected.second}))
            << c.zone;
    }
    if (before != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

} // namespace
