#pragma once
// A fresh folder per test for drives, images, boards and NVRAM, removed at
// the end; and the built programs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/Process.h"

namespace e2e {

using Bytes = std::vector<uint8_t>;

class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Host path of a name inside the workspace; folders are made as needed.
    std::string Path(const std::string& name) const;
    void Write(const std::string& name, const Bytes& bytes) const;
    void WriteText(const std::string& name, const std::string& text) const;
    Bytes Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

    // tolvex-pc with these arguments, run in the workspace.
    ProcessResult TolvexPc(const std::vector<std::string>& args, const std::string& input = "") const;
    // The tool's program file run directly from the workspace folder.
    ProcessResult Tolvex(const std::string& name, const std::vector<std::string>& args,
                         const std::string& input = "") const;

private:
    std::filesystem::path root_;
};

Bytes ReadFile(const std::string& path);
std::string TolvexProgramPath();
// Every offset where the text occurs.
std::vector<size_t> FindAll(const Bytes& bytes, const std::string& text);
uint32_t Le32(const Bytes& bytes, size_t at);

} // namespace e2e
