/*
 * Builds a path in the system temp folder from the prefix, suite name, test name and process id.
 * The constructor empties and creates that path, and the destructor removes it with its contents.
 * Copying is deleted, so only one object removes the folder.
 */
#pragma once
// A fresh host folder for the running test, named after it and the process,
// removed again with this object.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

class TestFolder {
public:
    explicit TestFolder(const std::string& prefix) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            prefix + "-" + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(::getpid());
        // Parameterized test names contain '/', which would otherwise add folder levels.
        for (char& c : name) c = c == '/' ? '_' : c;
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() { std::filesystem::remove_all(path_); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Host(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
