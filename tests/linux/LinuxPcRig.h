#pragma once
// A LinuxPc on a fake root made from a simulated board, with recording
// instructions and kernel, its standard output captured, and the drive C:
// in a folder of its own.
#include <memory>
#include <sstream>

#include "FakeMachine.h"
#include "FakeRoot.h"
#include "linux/LinuxPc.h"
#include "linux/Run.h"

class LinuxPcRig {
public:
    LinuxPcRig(const sim::Board& board, fakeroot::Options root, linuxpc::Transport transport, bool writable = true)
        : fake(board, root), drive("linux-drive"), instructions(*fake.pc), frames(0x20) {
        linuxpc::LinuxPcOptions options;
        options.root = linuxpc::Root(fake.Root());
        options.dos.drives['C'] = drive.Path().string();
        options.dos.programPath = "C:\\TOLVEX.EXE";
        options.console.out = &out;
        options.console.in = &in;
        options.variables = transport;
        options.writable = writable;
        options.frames = frames.Lookup();
        pc = std::make_unique<linuxpc::LinuxPc>(instructions, kernel, std::move(options));
        instructions.ShareBuffers(&pc->LowMemory());
    }

    std::vector<fakeroot::PortAccess> WritesTo(uint16_t port) const {
        std::vector<fakeroot::PortAccess> writes;
        for (const auto& access : instructions.ports) {
            if (access.out && access.port == port) writes.push_back(access);
        }
        return writes;
    }

    fakeroot::FakeRoot fake;
    TestFolder drive;
    fakeroot::RecordingInstructions instructions;
    fakeroot::RecordingKernel kernel;
    fakeroot::FrameSource frames;
    std::ostringstream out;
    std::istringstream in{"\n"};
    std::unique_ptr<linuxpc::LinuxPc> pc;
};
