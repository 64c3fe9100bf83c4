#pragma once
// The simulated PC's DOS layer and text screen, installed as the platform:
// drive C: is a fresh host folder, standard output is captured, and the
// screen keeps its own echo apart from standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ConsoleStream.h"
#include "base/Create.h"
#include "host/TextScreen.h"
#include "host/dos/DosServices.h"
#include "platform/Platform.h"
#include "support/TestFolder.h"

class DosFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(/*stdoutIsTerminal=*/false); }

    void TearDown() override {
        platform::Install(platform::Services{});
        dos.reset();
        screen.reset();
        folder.reset();
    }

    // (Re)builds the DOS layer and screen; a terminal standard output makes
    // handle 1 a character device, otherwise it is a redirected file.
    void Start(bool stdoutIsTerminal) {
        if (!folder) {
            folder = std::make_unique<TestFolder>("tolvex-app");
            std::filesystem::create_directories(folder->Host("TOOLS"));
        }
        host::DosConfig config;
        config.drives['C'] = folder->Path().string();
        config.programPath = "C:\\TOOLS\\TOLVEX.EXE";
        host::HostConsole console;
        console.out = &out;
        console.in = &in;
        console.outIsTerminal = stdoutIsTerminal;
        host::HostConsole screenConsole;
        screenConsole.out = &screenEcho;
        screenConsole.outIsTerminal = false;
        dos = std::make_unique<host::DosServices>(config, console);
        screen = std::make_unique<host::TextScreen>(screenConsole);
        platform::Services services;
        services.dos = dos.get();
        services.screen = screen.get();
        platform::Install(services);
    }

    std::filesystem::path Host(const std::string& name) const { return folder->Host(name); }

    void WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream file(Host(name), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<uint8_t> ReadHostFile(const std::string& name) const {
        std::ifstream file(Host(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Names in TOOLS\ that the DOS layer gives copies under way ("*.$$$").
    std::vector<std::string> CopiesLeft() const {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(Host("TOOLS"))) {
            std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".$$$") == 0) left.push_back(name);
        }
        return left;
    }

    std::unique_ptr<platform::File> Open(const char* path, const char* mode) const {
        return std::unique_ptr<platform::File>(dos->Open(path, mode));
    }

    std::unique_ptr<TestFolder> folder;
    std::ostringstream out;
    std::istringstream in;
    std::ostringstream screenEcho;
    std::unique_ptr<host::DosServices> dos;
    std::unique_ptr<host::TextScreen> screen;
};

// The DOS fixture with the program's console stream created on it by
// Attach() and released after each test.
class ConsoleFixture : public DosFixture {
protected:
    void Attach() {
        TheConsoleStream = Create<ConsoleStream>();
        ASSERT_NE(TheConsoleStream, nullptr);
    }
    void Detach() {
        Destroy(TheConsoleStream);
        TheConsoleStream = nullptr;
    }
    void TearDown() override {
        Detach();
        DosFixture::TearDown();
    }
};
